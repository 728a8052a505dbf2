#pragma once
// The known folders of the page API (`path.documentDir`, `baseDir: "appCache"`, ...) mapped to
// the XDG base and user directories. The mapping is pure; gathering the inputs from the
// environment and GLib lives in wkg.known_folders.cpp.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::page_api {

struct KnownFolderInputs {
  std::string home;
  // Raw environment values; empty or relative ones are ignored, as XDG asks.
  std::string xdg_config_home;
  std::string xdg_data_home;
  std::string xdg_cache_home;
  std::string temp;
  // XDG user directories from user-dirs.dirs ("DOCUMENTS", "DESKTOP", ...); a missing entry
  // falls back to the XDG default below the home folder.
  std::map<std::string, std::string> user_dirs;
  std::string identifier;
  std::string resource_dir;
};

// The names a page passes as `baseDir` ("document", "appCache", ...), in the client's order.
const std::vector<std::string>& known_folder_names();

// The folder for `name`, or nullopt when `name` is no known folder or it cannot be determined
// (no home folder).
std::optional<std::string> known_folder(const KnownFolderInputs& in, std::string_view name);

// Reads the environment and GLib's user directories.
KnownFolderInputs gather_known_folder_inputs(const std::string& identifier, const std::string& resource_dir);

}  // namespace shell::page_api
