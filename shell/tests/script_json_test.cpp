/*
 * Checks append_script_json() against the JSON library's compact output for scalars, escapes,
 * control characters, invalid UTF-8 and nesting, and checks that object keys keep their insertion
 * order.
 */
#include "script_json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::json;

std::string written(const json& value) {
  // The text starts non-empty so that a writer that replaces `out` instead of appending is
  // noticed: "null" would come back as "ull".
  std::string out = "x";
  shell::append_script_json(out, value);
  return out.substr(1);
}

// The library's own compact text, which the page has always been sent.
std::string library_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

TEST(ScriptJson, WritesWhatTheLibraryWrites) {
  // Built byte by byte because it starts with NUL, which would end a C string literal.
  std::string controls;
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  const json values[] = {
      nullptr,
      true,
      -12,
      18446744073709551615u,
      0.1,
      1e300,
      "",
      "plain",
      "quote \" backslash \\ slash / tab \t line \n feed \f back \b return \r",
      controls + "\x7f",
      "</script>\u2028\u2029 ünïcødé 😀",
      "bad \xff byte, cut \xc3",
      json::array(),
      json::object(),
      json::array({1, "two", json::array({nullptr}), json::object({{"k", "v"}})}),
      json{{"name", "a.zoqapp"}, {"text", "{\n  \"code\": \"x\\ny\"\n}"}, {"error", nullptr}},
      json{{"key \"\n\xff", {{"nested", json::array({false, 2.5})}}}},
  };
  for (const json& value : values) EXPECT_EQ(written(value), library_text(value)) << library_text(value);
}

TEST(ScriptJson, KeepsTheOrderOfObjectKeys) {
  json value = json::object();
  // "z" goes in first; a map sorted by key would write "a" before it.
  value["z"] = 1;
  value["a"] = 2;
  EXPECT_EQ(written(value), R"({"z":1,"a":2})");
}

}  // namespace
