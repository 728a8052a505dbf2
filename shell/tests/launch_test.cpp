/*
 * Checks the decisions made from the command line and environment at start, and the URL helpers.
 * The launch functions take their inputs as plain arguments, so the tests pass strings or null
 * pointers and leave the real environment untouched. Most tests are tables in which a missing,
 * empty or malformed value has to fall back to a default. The URL tests cover splitting an address
 * and percent coding in both directions.
 */
#include "launch.hpp"

#include <gtest/gtest.h>

#include "url.hpp"

namespace {

TEST(Launch, AutomationNeedsTheExactValue) {
  EXPECT_TRUE(shell::automation_requested("1"));
  // The values ` 1` and `11` rule out trimming and prefix matching.
  for (const char* v : {"", "0", "true", "yes", " 1", "11"}) EXPECT_FALSE(shell::automation_requested(v)) << v;
  EXPECT_FALSE(shell::automation_requested(nullptr));
}

TEST(Launch, TheDriversFlagIsDroppedOnlyInAutomationMode) {
  char prog[] = "/opt/quillo", flag[] = "--automation", file[] = "/tmp/a.html";
  // Laid out like the array given to main: the count of 3 leaves out the closing null pointer.
  char* argv[] = {prog, flag, file, nullptr};
  EXPECT_EQ(shell::launch_arguments(3, argv, true), (std::vector<std::string>{"/opt/quillo", "/tmp/a.html"}));
  EXPECT_EQ(shell::launch_arguments(3, argv, false),
            (std::vector<std::string>{"/opt/quillo", "--automation", "/tmp/a.html"}));
}

TEST(Launch, ProfileFolders) {
  struct Case {
    const char* profile;
    const char* cache_dir;
    // Stands for the XDG base folder. Null, empty and relative values are ignored in favour of the
    // folder under the home directory, as the XDG specification asks for relative paths.
    const char* data_home;
    const char* cache_home;
    const char* data;
    const char* cache;
  } cases[] = {
      {"", "", nullptr, nullptr, "/home/u/.local/share/com.x.y", "/home/u/.cache/com.x.y"},
      {"", "", "/xdg/data", "/xdg/cache", "/xdg/data/com.x.y", "/xdg/cache/com.x.y"},
      {"", "", "relative/data", "", "/home/u/.local/share/com.x.y", "/home/u/.cache/com.x.y"},
      {"/p/EBWebView", "", "/xdg/data", nullptr, "/p/EBWebView", "/home/u/.cache/com.x.y"},
      {"/p/EBWebView", "/c/EBWebView", "/xdg/data", "/xdg/cache", "/p/EBWebView", "/c/EBWebView"},
  };
  // The two overrides are independent: with only a profile given, data moves to `/p/EBWebView`
  // while the cache stays under the home directory.
  for (const auto& c : cases) {
    const auto dirs = shell::profile_dirs(c.profile, c.cache_dir, "com.x.y", c.data_home, c.cache_home, "/home/u");
    EXPECT_EQ(dirs.data, c.data);
    EXPECT_EQ(dirs.cache, c.cache);
  }
}

TEST(Launch, WebProcessLimitsAreChangedOnlyByTestsAndOnlyToPositiveNumbers) {
  const shell::WebProcessLimits configured{2048, 4000};
  struct Case {
    bool automation;
    // Each limit is judged by itself: in the last case 99999999999 does not fit in 32 bits, so
    // memory stays at 2048, while 3000 is still taken for the other limit. Zero, a sign or
    // trailing letters as in `12x` also keep the configured number.
    const char* memory;
    const char* unresponsive;
    unsigned memory_mb;
    unsigned unresponsive_ms;
  } cases[] = {
      {false, "512", "1000", 2048, 4000}, {true, "512", "1000", 512, 1000}, {true, nullptr, nullptr, 2048, 4000},
      {true, "", "0", 2048, 4000},        {true, "-5", "12x", 2048, 4000},  {true, "99999999999", "3000", 2048, 3000},
  };
  for (const auto& c : cases) {
    const auto limits = shell::web_process_limits(configured, c.automation, c.memory, c.unresponsive);
    EXPECT_EQ(limits.memory_limit_mb, c.memory_mb) << c.memory;
    EXPECT_EQ(limits.unresponsive_ms, c.unresponsive_ms) << c.unresponsive;
  }
}

TEST(Url, SplitsOnlyTheQuilloScheme) {
  struct Case {
    const char* url;
    std::optional<std::pair<std::string, std::string>> parts;
  } cases[] = {
      {"quillo://app/index.html", std::pair<std::string, std::string>{"app", "/index.html"}},
      {"QUILLO://App/a/b?x=/y#z/", std::pair<std::string, std::string>{"app", "/a/b"}},
      {"quillo://app", std::pair<std::string, std::string>{"app", ""}},
      {"quillo://app?x", std::pair<std::string, std::string>{"app", ""}},
      {"quillo://", std::pair<std::string, std::string>{"", ""}},
      {"https://app/index.html", std::nullopt},
      {"quillo:app", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parts = shell::split_quillo_url(c.url);
    // Once both sides agree on having a value, checking `parts` alone is enough to read `c.parts`
    // below.
    ASSERT_EQ(parts.has_value(), c.parts.has_value()) << c.url;
    if (parts) {
      EXPECT_EQ(parts->host, c.parts->first) << c.url;
      EXPECT_EQ(parts->path, c.parts->second) << c.url;
    }
  }
}

TEST(Url, PercentCoding) {
  // An encoded slash becomes a real one, so the decoded text can have more path segments than the
  // encoded text.
  EXPECT_EQ(shell::percent_decode("/a%20b%2Fc%c3%A9"), "/a b/c\xc3\xa9");
  for (const char* bad : {"%", "%2", "%zz", "a%g1", "%00"}) {
    EXPECT_EQ(shell::percent_decode(bad), std::nullopt) << bad;
  }
  // The explicit length is needed, as a plain C string would end at the zero byte and pass as `a`.
  EXPECT_EQ(shell::percent_decode(std::string_view("a\0b", 3)), std::nullopt);
  // Slashes are encoded too, which makes a whole path fit into one URL component.
  EXPECT_EQ(shell::percent_encode_component("/home/u/My File-1_~.png"), "%2Fhome%2Fu%2FMy%20File-1_~.png");
  EXPECT_EQ(shell::percent_encode_component("\xc3\xa9"), "%C3%A9");
}

}  // namespace
