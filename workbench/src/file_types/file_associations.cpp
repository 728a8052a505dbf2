#include "file_types/file_associations.hpp"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "file_types/class_table.hpp"
#include "file_types/xdg_file_types.hpp"

extern char** environ;

namespace quillo {

namespace fs = std::filesystem;

namespace file_types {

namespace {

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return s.str();
}

// Replaces the file in one step, so a reader never sees half of it. A symbolic link (a managed
// dotfile, say) is followed and its target replaced; an existing file keeps its mode.
bool write_file(const std::string& requested, const std::string& content) {
  std::error_code ec;
  std::string path = requested;
  if (fs::is_symlink(path, ec)) {
    const auto target = fs::canonical(path, ec);
    if (ec) return false;
    path = target.string();
  }
  fs::create_directories(fs::path(path).parent_path(), ec);
  struct stat st {};
  const bool existed = ::stat(path.c_str(), &st) == 0;
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = !existed || ::fchmod(fd, st.st_mode & 07777) == 0;
  for (size_t done = 0; ok && done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

enum class Write { Unchanged, Written, Failed };

Write write_if_changed(const std::string& path, const std::string& content) {
  if (const auto current = read_file(path); current && *current == content) return Write::Unchanged;
  return write_file(path, content) ? Write::Written : Write::Failed;
}

// Runs a tool found on PATH, without a shell, its output discarded. A missing tool is no failure.
bool run_tool(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == ENOENT) return true;
  if (rc != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string home_dir() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  return {};
}

std::string env_dir(const char* name, const std::string& home, const char* fallback) {
  if (const char* v = std::getenv(name); v && v[0] == '/') return v;  // relative values are ignored
  return home.empty() ? std::string() : home + "/" + fallback;
}

std::vector<std::string> env_dirs(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  std::vector<std::string> dirs;
  std::stringstream list(v && *v ? v : fallback);
  for (std::string dir; std::getline(list, dir, ':');)
    if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
  return dirs;
}

// The mimeapps.list files GIO reads its [Default Applications] from: the user's and the
// system's configuration folders, then the applications folders of the data folders, each with
// the desktop's own list before the common one.
std::vector<std::string> mimeapps_lists(const XdgHomes& homes) {
  std::vector<std::string> desktops;
  if (const char* current = std::getenv("XDG_CURRENT_DESKTOP")) {
    std::stringstream list(current);
    for (std::string d; std::getline(list, d, ':');) {
      for (char& c : d) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!d.empty()) desktops.push_back(d);
    }
  }
  std::vector<std::string> dirs{homes.config_home};
  for (const auto& d : env_dirs("XDG_CONFIG_DIRS", "/etc/xdg")) dirs.push_back(d);
  dirs.push_back(homes.data_home + "/applications");
  for (const auto& d : env_dirs("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) dirs.push_back(d + "/applications");
  std::vector<std::string> files;
  for (const auto& dir : dirs) {
    for (const auto& d : desktops) files.push_back(dir + "/" + d + "-mimeapps.list");
    files.push_back(dir + "/mimeapps.list");
    files.push_back(dir + "/defaults.list");
  }
  return files;
}

// Whether GIO opens files of `type` with a program chosen for exactly that type. Only then does
// listing us for it leave the choice alone: GIO takes a type's defaults before the programs
// listed for it, and those before its parent types; the user's own folder is listed first.
bool has_default_of_its_own(const std::string& type, const std::vector<std::string>& lists, const std::string& ours) {
  for (const auto& path : lists) {
    const auto text = read_file(path);
    if (!text) continue;
    for (const auto& id : default_applications(*text, type)) {
      if (id == ours) continue;
      if (GDesktopAppInfo* app = g_desktop_app_info_new(id.c_str())) {
        g_object_unref(app);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::optional<XdgHomes> xdg_homes() {
  const std::string home = home_dir();
  XdgHomes homes{env_dir("XDG_DATA_HOME", home, ".local/share"), env_dir("XDG_CONFIG_HOME", home, ".config")};
  if (homes.data_home.empty() || homes.config_home.empty()) return std::nullopt;
  return homes;
}

bool install_file_types(const std::string& exe_path, const XdgHomes& homes, const std::string& icon_png) {
  if (exe_path.empty()) return false;
  LinuxFileTypes types = linux_file_types();
  const std::string id(kDesktopId);
  const std::string desktop_file = id + ".desktop";
  const std::string mime_dir = homes.data_home + "/mime";
  const std::string apps_dir = homes.data_home + "/applications";
  bool ok = true;

  // The source types are offered only where that cannot change which program opens them; our
  // listing is taken back where an earlier start made it.
  const std::string list_path = homes.config_home + "/mimeapps.list";
  const std::string current = read_file(list_path).value_or("");
  const auto lists = mimeapps_lists(homes);
  std::vector<std::string> withdrawn;
  std::erase_if(types.offered_for, [&](const std::string& type) {
    if (has_default_of_its_own(type, lists, desktop_file)) return false;
    withdrawn.push_back(type);
    return true;
  });

  // The icon goes into the user's icon theme under the identifier, in the folder of its size.
  std::string icon_name;
  if (const auto size = png_size(icon_png); size && size->first == size->second) {
    const std::string dim = std::to_string(size->first);
    const Write icon =
        write_if_changed(homes.data_home + "/icons/hicolor/" + dim + "x" + dim + "/apps/" + id + ".png", icon_png);
    if (icon != Write::Failed) icon_name = id;
    ok = icon != Write::Failed;
  }

  const Write package = write_if_changed(mime_dir + "/packages/" + id + ".xml", mime_package_xml(types, icon_name));
  const Write entry = write_if_changed(apps_dir + "/" + desktop_file, desktop_entry(exe_path, types, icon_name));
  ok = package != Write::Failed && entry != Write::Failed && ok;

  const std::string updated =
      update_mimeapps_list(current, desktop_file, types.default_for, types.offered_for, withdrawn);
  if (updated != current) ok = write_file(list_path, updated) && ok;

  // The databases are rebuilt only when their input changed or they are missing; both tools
  // only read the user's own folders here.
  std::error_code ec;
  if (package == Write::Written || (package == Write::Unchanged && !fs::exists(mime_dir + "/mime.cache", ec)))
    ok = run_tool({"update-mime-database", mime_dir}) && ok;
  if (entry == Write::Written || (entry == Write::Unchanged && !fs::exists(apps_dir + "/mimeinfo.cache", ec)))
    ok = run_tool({"update-desktop-database", "-q", apps_dir}) && ok;
  return ok;
}

}  // namespace file_types

bool register_file_associations(const std::string& exe_path, const std::string& icon_png) {
  try {
    const auto homes = file_types::xdg_homes();
    return homes && file_types::install_file_types(exe_path, *homes, icon_png);
  } catch (...) {
    return false;
  }
}

bool register_file_associations(const std::string& exe_path) { return register_file_associations(exe_path, {}); }

}  // namespace quillo
