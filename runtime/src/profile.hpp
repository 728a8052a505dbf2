#pragma once
// The packaged app's own web-view profile folder, chosen from its manifest's bundle id before
// the shell starts. Every failure is silent: the app then runs on the default profile.
#include <optional>
#include <string>

namespace quillo_runtime {

struct ProfileEnv {
  std::optional<std::string> xdg_data_home;  // raw environment values
  std::optional<std::string> home;
};

// "<local application-data folder>/<sanitised id>/EBWebView"; the folder is
// $XDG_DATA_HOME (absolute, valid UTF-8), else $HOME/.local/share. nullopt without either.
std::optional<std::string> profile_folder_for(const std::string& sanitized_id, const ProfileEnv& env);

ProfileEnv profile_env_from_process();

// Steps from the manifest beside the executable to the folder: reads the manifest, derives the
// folder, creates it (ignoring any error) and returns it; empty for the default profile.
std::string choose_profile_dir(const std::string& manifest_file, const ProfileEnv& env);

}  // namespace quillo_runtime
