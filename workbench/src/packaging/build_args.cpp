/*
 * Converts a command's ArgValue into typed records and stops at the first mismatch. The inner
 * readers answer a bare reason, and the command readers wrap it with the key and command name, so
 * a step's error gets its prefix exactly once. Steps are accepted in object or array form, and
 * each form has its own order of checks that decides which error is reported.
 */
#include "packaging/build_args.hpp"

#include <optional>

namespace quillo::packaging {

namespace {

std::string invalid_type(const ArgValue& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

// The optional carries the error: nullopt means success, and out is written only then.
std::optional<std::string> read_string(const ArgValue& value, std::string& out) {
  if (value.kind != ArgValue::Kind::String) return invalid_type(value, "a string");
  out = value.text;
  return std::nullopt;
}

// After a failure out may already hold the strings before the bad item, so callers must discard
// it.
std::optional<std::string> read_string_list(const ArgValue& value, std::vector<std::string>& out) {
  if (value.kind != ArgValue::Kind::Array) return invalid_type(value, "a sequence");
  out.clear();
  out.reserve(value.items.size());
  for (const auto& item : value.items) {
    if (item.kind != ArgValue::Kind::String) return invalid_type(item, "a string");
    out.push_back(item.text);
  }
  return std::nullopt;
}

std::string with_prefix(std::string_view command, std::string_view key, const std::string& reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + reason;
}

std::string missing_key(std::string_view command, std::string_view key) {
  return with_prefix(command, key, "command " + std::string(command) + " missing required key " + std::string(key));
}

Result<std::string> read_string_arg(const ArgValue& args, std::string_view command, std::string_view key) {
  // Arguments that are not an object end up with the same missing-key error as an object lacking
  // the key.
  const ArgValue* value = args.kind == ArgValue::Kind::Object ? args.find(key) : nullptr;
  if (!value) return Error{missing_key(command, key)};
  std::string out;
  if (auto err = read_string(*value, out)) return Error{with_prefix(command, key, *err)};
  return out;
}

}  // namespace

Result<PackageStep> read_package_step_object(const ArgValue& value) {
  PackageStep step;
  bool has_phase = false, has_program = false, has_args = false;
  for (const auto& [key, member] : value.members) {
    // Points at the flag of a known field. Other keys give nullptr and are ignored, even when
    // repeated.
    bool* seen = key == "phase" ? &has_phase : key == "program" ? &has_program : key == "args" ? &has_args : nullptr;
    if (!seen) continue;
    // Tested before the value is read, so a second "phase" is a duplicate error whatever its type.
    // Top-level keys differ: there find takes the last one.
    if (*seen) return Error{"duplicate field `" + key + "`"};
    *seen = true;
    std::optional<std::string> err;
    if (key == "phase")
      err = read_string(member, step.phase);
    else if (key == "program")
      err = read_string(member, step.program);
    else
      err = read_string_list(member, step.args);
    if (err) return Error{*err};
  }
  // Checked after the loop, so a wrong type or a duplicate anywhere in the object is reported
  // ahead of a missing field.
  if (!has_phase) return Error{"missing field `phase`"};
  if (!has_program) return Error{"missing field `program`"};
  if (!has_args) return Error{"missing field `args`"};
  return step;
}

// Length checks alternate with reads, so the earliest problem wins: [5] fails on the type of 5,
// while ["a"] fails with length 1. Surplus elements are reported only once the first three have
// been read.
Result<PackageStep> read_package_step_array(const ArgValue& value) {
  PackageStep step;
  const auto& items = value.items;
  const auto too_short = [&] {
    return Error{"invalid length " + std::to_string(items.size()) + ", expected struct PackageStep with 3 elements"};
  };
  if (items.size() < 1) return too_short();
  if (auto err = read_string(items[0], step.phase)) return Error{*err};
  if (items.size() < 2) return too_short();
  if (auto err = read_string(items[1], step.program)) return Error{*err};
  if (items.size() < 3) return too_short();
  if (auto err = read_string_list(items[2], step.args)) return Error{*err};
  if (items.size() > 3)
    return Error{"invalid length " + std::to_string(items.size()) + ", expected fewer elements in array"};
  return step;
}

Result<PackageCanvasArgs> read_package_canvas_args(const ArgValue& args) {
  constexpr std::string_view command = "package_canvas";
  PackageCanvasArgs out;

  const ArgValue* steps = args.kind == ArgValue::Kind::Object ? args.find("steps") : nullptr;
  if (!steps) return Error{missing_key(command, "steps")};
  if (steps->kind != ArgValue::Kind::Array)
    return Error{with_prefix(command, "steps", invalid_type(*steps, "a sequence"))};
  out.steps.reserve(steps->items.size());
  for (const auto& item : steps->items) {
    // Any other kind is rejected with its description, so a step given as 5 reads "invalid type:
    // integer `5`, expected struct PackageStep".
    Result<PackageStep> step = item.kind == ArgValue::Kind::Object  ? read_package_step_object(item)
                               : item.kind == ArgValue::Kind::Array ? read_package_step_array(item)
                                                                    : Error{invalid_type(item, "struct PackageStep")};
    if (failed(step)) return Error{with_prefix(command, "steps", error_of(step))};
    out.steps.push_back(std::move(std::get<PackageStep>(step)));
  }

  auto path = read_string_arg(args, command, "installerPath");
  // The error is taken out and returned anew because the two Result types hold different values.
  if (failed(path)) return std::get<Error>(std::move(path));
  out.installer_path = std::move(std::get<std::string>(path));
  return out;
}

Result<BuildCanvasArgs> read_build_canvas_args(const ArgValue& args) {
  auto dir = read_string_arg(args, "build_canvas", "buildDir");
  if (failed(dir)) return std::get<Error>(std::move(dir));
  return BuildCanvasArgs{std::move(std::get<std::string>(dir))};
}

}  // namespace quillo::packaging
