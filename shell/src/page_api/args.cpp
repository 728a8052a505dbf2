/*
 * Reads a call's JSON arguments as typed values for the handlers. The getters look a key up
 * through find(), which treats null like a missing key, and report a wrong type through invalid(),
 * which throws a CallError naming the key and the command. The dispatcher turns that error into
 * the rejection the page sees, so a handler can use the returned values without checking types
 * again.
 */
#include "page_api/args.hpp"

namespace shell::page_api {

namespace {

std::string type_name(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    // Signed, unsigned and floating-point numbers are separate kinds in the JSON library, but all
    // read as "a number" to the page.
    default:
      return "a number";
  }
}

}  // namespace

Args::Args(std::string command, const json& args) : command_(std::move(command)), args_(args) {
  // Null stands for a call without arguments; required keys are then reported as missing one by
  // one.
  if (!args_.is_null() && !args_.is_object()) {
    throw CallError("invalid args for command `" + command_ + "`: expected an object, got " + type_name(args_));
  }
}

void Args::invalid(const char* key, const std::string& reason) const {
  // Always throws, which is what lets the getters use the found value right after their checks.
  throw CallError("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason);
}

const json* Args::find(const char* key) const {
  if (!args_.is_object()) return nullptr;
  const auto it = args_.find(key);
  // A page that sends {"path": null} gets the same result as one that leaves "path" out.
  if (it == args_.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string Args::string(const char* key) const {
  const json* v = find(key);
  if (!v) invalid(key, "missing required key");
  if (!v->is_string()) invalid(key, "expected a string, got " + type_name(*v));
  return v->get<std::string>();
}

std::optional<std::string> Args::optional_string(const char* key) const {
  const json* v = find(key);
  if (!v) return std::nullopt;
  if (!v->is_string()) invalid(key, "expected a string, got " + type_name(*v));
  return v->get<std::string>();
}

bool Args::flag(const char* key, bool fallback) const {
  const json* v = find(key);
  if (!v) return fallback;
  // The fallback covers only an absent or null key; 0 or "false" is an error, not converted.
  if (!v->is_boolean()) invalid(key, "expected a boolean, got " + type_name(*v));
  return v->get<bool>();
}

std::vector<std::string> Args::strings(const char* key) const {
  const json* v = find(key);
  if (!v) invalid(key, "missing required key");
  if (!v->is_array()) invalid(key, "expected an array of strings, got " + type_name(*v));
  std::vector<std::string> out;
  for (const json& item : *v) {
    // One item of another type, null included, fails the whole call; an empty array is valid and
    // gives an empty list.
    if (!item.is_string()) invalid(key, "expected an array of strings, found " + type_name(item));
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::uint64_t Args::byte_count(const char* key) const {
  // Up to this size a double holds every whole number exactly; beyond it neighbouring integers
  // collapse into one.
  constexpr double kLargest = 9007199254740992.0;  // 2^53
  const json* v = find(key);
  if (!v) invalid(key, "missing required key");
  if (!v->is_number()) invalid(key, "expected a number, got " + type_name(*v));
  // Must be tested before is_number_integer(), which is true for unsigned values as well. A value
  // over the limit leaves this branch and reaches the error at the end.
  if (v->is_number_unsigned()) {
    const auto n = v->get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(kLargest)) return n;
  } else if (v->is_number_integer()) {
    if (v->get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v->get<std::int64_t>());
  } else {
    const double d = v->get<double>();
    // The range is checked first because casting a negative, huge or NaN double to an integer is
    // undefined. The round trip then finds fractions: 4096.0 passes, while 1.5 comes back as 1.0
    // and is refused.
    if (d >= 0 && d <= kLargest && d == static_cast<double>(static_cast<std::uint64_t>(d))) {
      return static_cast<std::uint64_t>(d);
    }
  }
  invalid(key, "expected a whole number of bytes from 0 to 2^53");
}

json Args::value(const char* key) const {
  const json* v = find(key);
  // The one getter without a type check: the handler gets the raw JSON and must inspect it, with
  // null for a missing key.
  return v ? *v : json(nullptr);
}

// Builds the same "command: text" form that answer_errors() gives other exceptions, so failures
// look alike to the page.
void fail(const std::string& command, const std::string& text) { throw CallError(command + ": " + text); }

}  // namespace shell::page_api
