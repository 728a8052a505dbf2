#pragma once
// The JSON arguments of a build command as the readers see them: objects keep every member in
// the order written, duplicate keys included, which a parsed `shell::json` cannot show. Only the
// levels the readers look into are kept; deeper containers keep just their kind, so neither deep
// nesting nor huge documents can exhaust the stack.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/json.hpp"

namespace quillo::packaging {

struct ArgValue {
  enum class Kind { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  int64_t integer = 0;
  uint64_t unsigned_integer = 0;
  double floating = 0;
  std::string text;
  std::vector<ArgValue> items;                            // Array
  std::vector<std::pair<std::string, ArgValue>> members;  // Object, in written order

  // The last member named `key` (a repeated key at the top level means its last value, as
  // a parsed document would have it), or nullptr.
  const ArgValue* find(std::string_view key) const;

  // Levels below the command's argument object that the readers inspect: steps, one step,
  // its `args` list, one argument.
  static constexpr int kKeptDepth = 4;

  static ArgValue from_json(const shell::json& value);
  // Reads raw JSON text with duplicate members preserved; nullopt when it is not valid JSON.
  static std::optional<ArgValue> from_text(std::string_view text);
};

// The short description of a value that a rejection reason names: "integer `5`",
// "string \"x\"", "floating point `1.5`", "boolean `true`", "null", "sequence", "map".
std::string describe(const ArgValue& value);

// A double as its shortest round-trip digits in positional notation, with ".0" added when no
// decimal point results ("1.5", "2.0", "1e21" -> "1000000000000000000000.0").
std::string format_float(double value);

// Text quoted and escaped for a rejection reason: `"a\"b\n"`.
std::string quote_debug(std::string_view text);

}  // namespace quillo::packaging
