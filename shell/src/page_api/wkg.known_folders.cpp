// GLib's view of the XDG user directories (it parses user-dirs.dirs for us).
#include <glib.h>

#include <cstdlib>

#include "page_api/known_folders.hpp"

namespace shell::page_api {

namespace {

// An unset variable and an empty one both come back as "", because building a std::string from a
// null pointer is undefined.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

KnownFolderInputs gather_known_folder_inputs(const std::string& identifier, const std::string& resource_dir) {
  KnownFolderInputs in;
  in.home = env("HOME");
  // HOME wins when it has a value; GLib's answer is only the fallback.
  if (in.home.empty()) in.home = g_get_home_dir();
  in.xdg_config_home = env("XDG_CONFIG_HOME");
  in.xdg_data_home = env("XDG_DATA_HOME");
  in.xdg_cache_home = env("XDG_CACHE_HOME");
  in.temp = g_get_tmp_dir();
  constexpr std::pair<GUserDirectory, const char*> dirs[] = {
      {G_USER_DIRECTORY_DOCUMENTS, "DOCUMENTS"},
      {G_USER_DIRECTORY_DESKTOP, "DESKTOP"},
      {G_USER_DIRECTORY_DOWNLOAD, "DOWNLOAD"},
      {G_USER_DIRECTORY_PICTURES, "PICTURES"},
      {G_USER_DIRECTORY_MUSIC, "MUSIC"},
      {G_USER_DIRECTORY_VIDEOS, "VIDEOS"},
      {G_USER_DIRECTORY_PUBLIC_SHARE, "PUBLICSHARE"},
      {G_USER_DIRECTORY_TEMPLATES, "TEMPLATES"},
  };
  for (const auto& [dir, key] : dirs) {
    // GLib returns null for a folder that is not configured, so its key stays absent instead of
    // holding an empty path. The string belongs to GLib and must not be freed here.
    if (const char* path = g_get_user_special_dir(dir)) in.user_dirs[key] = path;
  }
  in.identifier = identifier;
  in.resource_dir = resource_dir;
  return in;
}

}  // namespace shell::page_api
