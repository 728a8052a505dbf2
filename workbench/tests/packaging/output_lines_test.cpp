// Cutting output into lines and making it valid UTF-8.
#include <gtest/gtest.h>

#include "packaging/output_lines.hpp"
#include "shell/utf8.hpp"

namespace quillo::packaging {
namespace {

// Feeds the chunks in order to a fresh splitter and then calls finish, which hands over a last
// line that has no ending: for "a\r\nb\nc" it is finish that delivers "c".
std::vector<std::string> split(const std::vector<std::string>& chunks) {
  std::vector<std::string> lines;
  LineSplitter s;
  // The line is copied into an owned string, because a string_view need not stay valid once the
  // callback has returned.
  const auto add = [&](std::string_view l) { lines.emplace_back(l); };
  for (const auto& c : chunks) s.feed(c, add);
  s.finish(add);
  return lines;
}

// A CR at the end of a chunk can't be judged until the next chunk arrives: "d\r" followed by
// "\nx\n" has to give "abcd", not "abcd\r".
TEST(LineSplitter, Lines) {
  struct Case {
    const char* why;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  } cases[] = {
      {"CRLF, LF and a last line without ending", {"a\r\nb\nc"}, {"a", "b", "c"}},
      {"only one CR is removed", {"a\r\r\n"}, {"a\r"}},
      {"CR inside a line stays", {"a\rb\n"}, {"a\rb"}},
      {"CR of a last line without LF stays", {"a\r"}, {"a\r"}},
      {"empty lines are kept", {"\n\n"}, {"", ""}},
      {"nothing", {}, {}},
      {"a line across chunks", {"ab", "c", "d\r", "\nx\n"}, {"abcd", "x"}},
      {"CRLF split across chunks", {"a\r", "\n"}, {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(split(c.chunks), c.lines);
  }
}

// The bytes EF BF BD are U+FFFD. E2 82 is a good start of a longer sequence and gives one
// replacement, while A0 can't follow ED, so each of the three surrogate bytes gives its own.
TEST(Utf8Lossy, ReplacesMaximalInvalidSubparts) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                                              // truncated sequence: one replacement
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong form
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // beyond U+10FFFF
      {std::string("nul\0ok", 6), std::string("nul\0ok", 6)},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::to_valid_utf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quillo::packaging
