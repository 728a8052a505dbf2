#include "navigation_policy.hpp"

#include <gtest/gtest.h>

namespace {

TEST(AppNavigationAllowed, OnlyTheShellsOwnLoadsAndFragmentJumps) {
  const char* page = "quillo://app/index.html";
  struct Case {
    const char* target;
    const char* current;
    bool pending;
    bool allowed;
  } cases[] = {
      {page, "", true, true},                                          // the first load
      {page, page, true, true},                                        // reload after a crash or a hang
      {page, page, false, false},                                      // a canvas's top.location, or a frame's reload
      {"quillo://app/canvas-runtime/index.html", page, false, false},  // an app page in a frame
      {"quillo://app/index.html?x=1", page, false, false},
      {"quillo://app/index.html#top", page, false, true},
      {"quillo://app/index.html#b", "quillo://app/index.html#a", false, true},
      {"quillo://app/other.html#a", page, false, false},
      {"quillo://app/index.html#a", "", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::app_navigation_allowed(c.target, c.current, c.pending), c.allowed)
        << c.target << " from " << c.current << (c.pending ? " (start page pending)" : "");
  }
}

}  // namespace
