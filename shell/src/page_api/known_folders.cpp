/*
 * Turns a folder name used by the page into a path, by string work on inputs gathered beforehand.
 * known_folder tries the home folder, then the user directories, then the names built on the
 * config, data and cache bases, and last the resource and temp folders. A nullopt stands for an
 * unknown name as well as for one whose inputs are missing. known_folder_path gathers the inputs
 * and looks up a single name in them. Neither function checks that the folder exists.
 */
#include "page_api/known_folders.hpp"

#include "shell/known_folders.hpp"

namespace shell::page_api {

namespace {

struct UserDir {
  const char* name;
  const char* key;
  const char* fallback;  // below the home folder
};

// `name` is what the page passes, `key` finds the entry in `user_dirs`, and `fallback` serves when
// that entry is missing, empty or relative.
constexpr UserDir kUserDirs[] = {
    {"document", "DOCUMENTS", "Documents"},
    {"desktop", "DESKTOP", "Desktop"},
    {"download", "DOWNLOAD", "Downloads"},
    {"picture", "PICTURES", "Pictures"},
    {"audio", "MUSIC", "Music"},
    {"video", "VIDEOS", "Videos"},
    {"public", "PUBLICSHARE", "Public"},
    {"template", "TEMPLATES", "Templates"},
};

std::string join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  return a.back() == '/' ? a + b : a + "/" + b;
}

// An absolute environment value wins even when there is no home folder; only the fallback needs
// one.
std::optional<std::string> base_dir(const std::string& env_value, const std::string& home, const char* fallback) {
  if (!env_value.empty() && env_value.front() == '/') return env_value;
  if (home.empty()) return std::nullopt;
  return join(home, fallback);
}

}  // namespace

const std::vector<std::string>& known_folder_names() {
  static const std::vector<std::string> names = {"home",         "document",  "desktop", "download",  "picture",
                                                 "audio",        "video",     "public",  "template",  "config",
                                                 "data",         "localData", "cache",   "appConfig", "appData",
                                                 "appLocalData", "appCache",  "appLog",  "resource",  "temp"};
  return names;
}

std::optional<std::string> known_folder(const KnownFolderInputs& in, std::string_view name) {
  const std::string& home = in.home;
  if (name == "home") return home.empty() ? std::nullopt : std::optional(home);
  for (const UserDir& d : kUserDirs) {
    if (name != d.name) continue;
    const auto it = in.user_dirs.find(d.key);
    if (it != in.user_dirs.end() && !it->second.empty() && it->second.front() == '/') return it->second;
    if (home.empty()) return std::nullopt;
    return join(home, d.fallback);
  }
  const auto config = base_dir(in.xdg_config_home, home, ".config");
  const auto data = base_dir(in.xdg_data_home, home, ".local/share");
  const auto cache = base_dir(in.xdg_cache_home, home, ".cache");
  // Without an identifier there is no answer, since the bare base is shared by other programs.
  // With base "/home/u/.config" and identifier "x.y" the result is "/home/u/.config/x.y".
  const auto app = [&](const std::optional<std::string>& base) -> std::optional<std::string> {
    if (!base || in.identifier.empty()) return std::nullopt;
    return join(*base, in.identifier);
  };
  if (name == "config") return config;
  if (name == "data" || name == "localData") return data;
  if (name == "cache") return cache;
  if (name == "appConfig") return app(config);
  if (name == "appData" || name == "appLocalData") return app(data);
  if (name == "appCache") return app(cache);
  if (name == "appLog") {
    const auto dir = app(data);
    return dir ? std::optional(join(*dir, "logs")) : std::nullopt;
  }
  if (name == "resource") return in.resource_dir.empty() ? std::nullopt : std::optional(in.resource_dir);
  // The one name that has an answer even when every input is empty.
  if (name == "temp") return in.temp.empty() ? std::optional<std::string>("/tmp") : std::optional(in.temp);
  return std::nullopt;
}

}  // namespace shell::page_api

namespace shell {

std::optional<std::string> known_folder_path(std::string_view name, const std::string& identifier,
                                             const std::string& resource_dir) {
  return page_api::known_folder(page_api::gather_known_folder_inputs(identifier, resource_dir), name);
}

}  // namespace shell
