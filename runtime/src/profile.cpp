#include "profile.hpp"

#include <cstdlib>
#include <filesystem>

#include "shell/utf8.hpp"
#include "manifest.hpp"

namespace quillo_runtime {

namespace {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// XDG ignores relative values; a folder name that is not text cannot name a profile either.
bool usable_folder(const std::optional<std::string>& value) {
  return value && !value->empty() && value->front() == '/' && shell::is_valid_utf8(*value);
}

}  // namespace

std::optional<std::string> profile_folder_for(const std::string& sanitized_id, const ProfileEnv& env) {
  namespace fs = std::filesystem;
  fs::path base;
  if (usable_folder(env.xdg_data_home)) {
    base = *env.xdg_data_home;
  } else if (usable_folder(env.home)) {
    base = fs::path(*env.home) / ".local" / "share";
  } else {
    return std::nullopt;
  }
  return (base / sanitized_id / "EBWebView").string();
}

ProfileEnv profile_env_from_process() { return {env("XDG_DATA_HOME"), env("HOME")}; }

std::string choose_profile_dir(const std::string& manifest_file, const ProfileEnv& env) {
  const TextResult text = read_text_file(manifest_file);
  if (!text.ok()) return "";
  const auto id = bundle_id_of_manifest(text.text);
  if (!id) return "";
  const auto folder = profile_folder_for(*id, env);
  if (!folder) return "";
  std::error_code ignored;
  std::filesystem::create_directories(*folder, ignored);
  return *folder;
}

}  // namespace quillo_runtime
