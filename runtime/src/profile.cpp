/*
 * Works out an app's own web-view folders from its manifest and the environment. choose_profile
 * reads the manifest, takes the bundle id and derives the data and cache folders from values
 * captured earlier in a ProfileEnv, so the derivation itself never touches the process
 * environment. Only the data folder is created here.
 */
#include "profile.hpp"

#include <cstdlib>
#include <filesystem>

#include "shell/utf8.hpp"
#include "manifest.hpp"

namespace quillo_runtime {

namespace {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  // An unset variable becomes nullopt, while one set to nothing stays an empty string, which
  // usable_folder turns down.
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// XDG ignores relative values; a folder name that is not text cannot name a profile either.
bool usable_folder(const std::optional<std::string>& value) {
  return value && !value->empty() && value->front() == '/' && shell::is_valid_utf8(*value);
}

// "<xdg folder or $HOME/<fallback>>/<id>/EBWebView".
std::optional<std::string> app_folder(const std::string& sanitized_id, const std::optional<std::string>& xdg,
                                      const std::optional<std::string>& home, const char* fallback) {
  namespace fs = std::filesystem;
  fs::path base;
  if (usable_folder(xdg)) {
    base = *xdg;
  } else if (usable_folder(home)) {
    // The fallback must be a relative path, since joining an absolute one would replace the home
    // folder.
    base = fs::path(*home) / fallback;
  } else {
    return std::nullopt;
  }
  return (base / sanitized_id / "EBWebView").string();
}

}  // namespace

std::optional<std::string> profile_folder_for(const std::string& sanitized_id, const ProfileEnv& env) {
  return app_folder(sanitized_id, env.xdg_data_home, env.home, ".local/share");
}

std::optional<std::string> cache_folder_for(const std::string& sanitized_id, const ProfileEnv& env) {
  return app_folder(sanitized_id, env.xdg_cache_home, env.home, ".cache");
}

ProfileEnv profile_env_from_process() { return {env("XDG_DATA_HOME"), env("HOME"), env("XDG_CACHE_HOME")}; }

AppProfile choose_profile(const std::string& manifest_file, const ProfileEnv& env) {
  const TextResult text = read_text_file(manifest_file);
  if (!text.ok()) return {};
  const auto id = bundle_id_of_manifest(text.text);
  if (!id) return {};
  const auto data = profile_folder_for(*id, env);
  // Gives up on the cache folder too. With only XDG_CACHE_HOME set, both paths stay empty.
  if (!data) return {};
  std::error_code ignored;
  // A failure does not change the result: the path is returned whether or not the folder exists.
  std::filesystem::create_directories(*data, ignored);
  // Without a cache folder of its own the app would share the runtime's default one.
  return {*data, cache_folder_for(*id, env).value_or("")};
}

}  // namespace quillo_runtime
