#include "single_instance_message.hpp"
#include "shell/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace si = shell::single_instance;
using namespace std::string_literals;

TEST(SingleInstanceMessage, NamesCarryTheSuffixes) {
  const auto names = si::names_for("com.brevaneworks.zoqapps");
  ASSERT_TRUE(names);
  EXPECT_EQ(names->lock_file, "com.brevaneworks.zoqapps-sim");
  EXPECT_EQ(names->socket_file, "com.brevaneworks.zoqapps-sic");
  EXPECT_EQ(names->greeting, "com.brevaneworks.zoqapps-siw");
  for (const std::string& bad : {""s, "."s, ".."s, "a/b"s, "a\0b"s}) EXPECT_FALSE(si::names_for(bad)) << bad;
}

TEST(SingleInstanceMessage, EncodesWorkingDirectoryArgumentsAndOneNul) {
  struct Case {
    std::string cwd;
    std::vector<std::string> args;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"/home/u", {"/usr/bin/quillo", "a.zoqapp"}, "/home/u|/usr/bin/quillo|a.zoqapp\0"s},
      {"/home/u", {"/usr/bin/quillo"}, "/home/u|/usr/bin/quillo\0"s},
      {"/", {}, "/\0"s},
      {"/d", {"p", ""}, "/d|p|\0"s},
      // A working directory that is not text is sent empty; arguments go as they are.
      {"/bad\xff", {"p", "x\xff"}, "|p|x\xff\0"s},
  };
  for (const auto& c : cases) EXPECT_EQ(si::encode_message(c.cwd, c.args), c.text) << c.text;
}

TEST(SingleInstanceMessage, DecodesSplitsAndReplacesInvalidBytes) {
  struct Case {
    std::string data;
    std::string cwd;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"/home/u|/usr/bin/quillo|a.zoqapp\0"s, "/home/u", {"/usr/bin/quillo", "a.zoqapp"}},
      // An argument holding "|" arrives as two.
      {"/w|prog|left|right\0"s, "/w", {"prog", "left", "right"}},
      // Only the text up to the first NUL counts; a missing NUL is tolerated.
      {"/w|prog\0|ignored\0"s, "/w", {"prog"}},
      {"/w|prog"s, "/w", {"prog"}},
      {""s, "", {}},
      {"|p|\0"s, "", {"p", ""}},
      {"/w|caf\xc3\xa9|\xe2\x82\xac\0"s, "/w", {"caf\xc3\xa9", "\xe2\x82\xac"}},
      {"/w|x\xffy\0"s, "/w", {"x\xef\xbf\xbdy"}},
  };
  for (const auto& c : cases) {
    const auto m = si::decode_message(c.data);
    EXPECT_EQ(m.cwd, c.cwd) << c.data;
    EXPECT_EQ(m.args, c.args) << c.data;
  }
}

TEST(SingleInstanceMessage, ReplacesEachMaximalIllFormedSubpart) {
  const std::string r = "\xef\xbf\xbd";
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // four-byte character
      {"\x80", r},                               // lone continuation byte
      {"\xc3", r},                               // truncated at the end
      {"\xe2\x82", r},                           // truncated three-byte form: one replacement
      {"\xe2\x82x", r + "x"},                    // broken by an ASCII byte, which is kept
      {"\xc0\xaf", r + r},                       // overlong forms are two bad bytes
      {"\xed\xa0\x80", r + r + r},               // an encoded surrogate
      {"\xf4\x90\x80\x80", r + r + r + r},       // above U+10FFFF
      {"\xfe\xff", r + r},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::to_valid_utf8(c.in), c.out) << c.in;
}

TEST(SingleInstanceMessage, FrameHeaderRoundTrip) {
  const std::string frame = si::encode_frame(si::kHandOverTag, "abc\0"s);
  ASSERT_EQ(frame.size(), 12u);
  EXPECT_EQ(frame.substr(0, 8), "\x06\x06\0\0\x04\0\0\0"s);  // 1542 = 0x0606, little-endian
  const auto header = si::parse_frame_header(frame);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->tag, 1542u);
  EXPECT_EQ(header->length, 4u);
  EXPECT_FALSE(si::parse_frame_header(frame.substr(0, 7)));
}
