/*
 * Checks when a clipboard read is granted. An announcement opens a window that includes its own
 * time and ends just before kLifetimeUs has passed; a request is granted inside it if the top page
 * is the app page, and a grant uses the announcement up.
 */
#include "clipboard_grant.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace {

using shell::ClipboardGrant;

TEST(ClipboardGrant, GrantsOnlyAFreshAnnouncementOfTheAppPage) {
  constexpr int64_t kLife = ClipboardGrant::kLifetimeUs;
  struct Case {
    const char* name;
    std::optional<int64_t> announced;
    int64_t asked;
    bool app_page;
    bool granted;
  };
  const Case cases[] = {
      {"announced just before", 1000, 1500, true, true},
      {"announced at the same time", 1000, 1000, true, true},
      {"announcement about to expire", 1000, 1000 + kLife - 1, true, true},
      {"announcement expired", 1000, 1000 + kLife, true, false},
      {"never announced", std::nullopt, 1500, true, false},
      {"top page is not the app page", 1000, 1500, false, false},
      {"clock earlier than the announcement", 1000, 999, true, false},
  };
  for (const auto& c : cases) {
    // Each case needs its own object, since a granted request would change the outcome of the next
    // one.
    ClipboardGrant grant;
    // Without a value the grant stays as constructed, which must refuse.
    if (c.announced) grant.announce(*c.announced);
    EXPECT_EQ(grant.decide(c.asked, c.app_page), c.granted) << c.name;
  }
}

TEST(ClipboardGrant, AnAnnouncementGrantsOneRead) {
  ClipboardGrant grant;
  grant.announce(10);
  EXPECT_TRUE(grant.decide(20, true));
  EXPECT_FALSE(grant.decide(30, true));
  grant.announce(40);
  EXPECT_FALSE(grant.decide(50, false)) << "a refused request does not use the announcement up";
  EXPECT_TRUE(grant.decide(60, true));
}

}  // namespace
