#include "page_api/args.hpp"

namespace shell::page_api {

namespace {

std::string type_name(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a number";
  }
}

}  // namespace

Args::Args(std::string command, const json& args) : command_(std::move(command)), args_(args) {
  if (!args_.is_null() && !args_.is_object()) {
    throw CallError("invalid args for command `" + command_ + "`: expected an object, got " + type_name(args_));
  }
}

void Args::invalid(const char* key, const std::string& reason) const {
  throw CallError("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + reason);
}

const json* Args::find(const char* key) const {
  if (!args_.is_object()) return nullptr;
  const auto it = args_.find(key);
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
  if (!v->is_boolean()) invalid(key, "expected a boolean, got " + type_name(*v));
  return v->get<bool>();
}

std::vector<std::string> Args::strings(const char* key) const {
  const json* v = find(key);
  if (!v) invalid(key, "missing required key");
  if (!v->is_array()) invalid(key, "expected an array of strings, got " + type_name(*v));
  std::vector<std::string> out;
  for (const json& item : *v) {
    if (!item.is_string()) invalid(key, "expected an array of strings, found " + type_name(item));
    out.push_back(item.get<std::string>());
  }
  return out;
}

json Args::value(const char* key) const {
  const json* v = find(key);
  return v ? *v : json(nullptr);
}

void fail(const std::string& command, const std::string& text) { throw CallError(command + ": " + text); }

}  // namespace shell::page_api
