#pragma once
// Reading a page-API call's JSON arguments. A missing key or one of the wrong type fails the
// call before anything runs, with the dispatcher's "invalid args" wording.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/json.hpp"

namespace shell::page_api {

// Thrown inside a call to fail it with `what()` as the page's error text; the dispatcher
// catches it, so it never leaves the module.
class CallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Args {
 public:
  // `args` may be null (no arguments) or an object; anything else fails every read.
  Args(std::string command, const json& args);

  const std::string& command() const { return command_; }
  const json& raw() const { return args_; }

  std::string string(const char* key) const;
  // Absent or null: nullopt.
  std::optional<std::string> optional_string(const char* key) const;
  bool flag(const char* key, bool fallback = false) const;
  std::vector<std::string> strings(const char* key) const;
  // A whole number from 0 up to 2^53 (what a page's number holds exactly).
  std::uint64_t byte_count(const char* key) const;
  // Absent: null.
  json value(const char* key) const;
  // The raw value, or nullptr when absent or null.
  const json* find(const char* key) const;

  [[noreturn]] void invalid(const char* key, const std::string& reason) const;

 private:
  std::string command_;
  const json& args_;
};

// "<command>: <text>", the form of every failure after the arguments were read.
[[noreturn]] void fail(const std::string& command, const std::string& text);

}  // namespace shell::page_api
