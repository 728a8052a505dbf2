#pragma once
// The packaged app's own web-view profile folder, chosen from its manifest's bundle id before
// the shell starts. Every failure is silent: the app then runs on the default profile.
#include <optional>
#include <string>

namespace quillo_runtime {

struct ProfileEnv {
  std::optional<std::string> xdg_data_home;  // raw environment values
  std::optional<std::string> home;
  std::optional<std::string> xdg_cache_home;
};

// The app's web-view folders; both empty for the default profile.
struct AppProfile {
  std::string data;   // browser storage
  std::string cache;  // the web view's caches, the Cache API's storage among them
};

// "<local application-data folder>/<sanitised id>/EBWebView"; the folder is
// $XDG_DATA_HOME (absolute, valid UTF-8), else $HOME/.local/share. nullopt without either.
std::optional<std::string> profile_folder_for(const std::string& sanitized_id, const ProfileEnv& env);
// The same under the cache folder: $XDG_CACHE_HOME, else $HOME/.cache.
std::optional<std::string> cache_folder_for(const std::string& sanitized_id, const ProfileEnv& env);

ProfileEnv profile_env_from_process();

// Steps from the manifest beside the executable to the folders: reads the manifest, derives the
// folders, creates them (ignoring any error) and returns them; empty ones for the default
// profile. The cache is per app too, so no app sees another's cached responses.
AppProfile choose_profile(const std::string& manifest_file, const ProfileEnv& env);

}  // namespace quillo_runtime
