/*
 * Builds the state that one program's page calls share and holds the table that maps a command
 * name to its handler. A caller looks a name up with find_call and gets an entry with either a
 * worker function, which returns its JSON result, or a main function, which answers through a
 * Responder. The small adapters here read the arguments, hand them to the path, file or folder
 * code and turn the outcome into JSON. A name that is to be turned down gets its error text from
 * refusal_text, which consults the same table.
 */
#include "page_api/calls.hpp"

#include <unistd.h>

#include <cstdlib>

#include "page_api/fs_module.hpp"
#include "page_api/path_ops.hpp"
#include "page_api/text.hpp"
#include "page_api/wkg.calls.hpp"

namespace shell::page_api {

namespace {

// An unset HOME becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string home_folder() {
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

// Fn is a template argument rather than a captured value, so each instantiation is a plain
// function that fits the WorkerCall pointer in the table. The FsContext is put together for each
// call from the shared scope and folders.
template <json (*Fn)(const Args&, const FsContext&)>
json fs_call(const Args& args, CallEnv& env) {
  return Fn(args, FsContext{env.scope, env.folders});
}

// "path.documentDir" -> the "document" folder.
json path_known_folder(const Args& args, CallEnv& env) {
  // "path.documentDir" loses its first 5 characters, leaving "documentDir", and the resize from 11
  // to 8 leaves "document". Neither step checks the text, so this handler may only be registered
  // for names of the form "path.<name>Dir".
  std::string name = args.command().substr(std::string_view("path.").size());
  name.resize(name.size() - std::string_view("Dir").size());
  const auto folder = known_folder(env.folders, name);
  if (!folder) fail(args.command(), "the folder is not available on this system");
  return *folder;
}

// Asked anew on each call, so a change of the process's working folder shows in the next
// path.resolve. When getcwd fails, for instance because the path does not fit the 4096-byte
// buffer, the answer is "/", which is still absolute.
std::string current_dir() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? to_valid_utf8(buf) : "/";
}

json path_resolve_call(const Args& args, CallEnv&) { return path_resolve(args.strings("paths"), current_dir()); }
json path_normalize_call(const Args& args, CallEnv&) { return path_normalize(args.string("path")); }
json path_join_call(const Args& args, CallEnv&) { return path_join(args.strings("paths")); }
json path_dirname_call(const Args& args, CallEnv&) { return path_dirname(args.string("path")); }
json path_extname_call(const Args& args, CallEnv&) { return path_extname(args.string("path")); }
// An absent "ext" is passed on as an empty string.
json path_basename_call(const Args& args, CallEnv&) {
  return path_basename(args.string("path"), args.optional_string("ext").value_or(""));
}
json path_is_absolute_call(const Args& args, CallEnv&) { return path_is_absolute(args.string("path")); }
json path_sep_call(const Args&, CallEnv&) { return "/"; }

json app_get_name(const Args&, CallEnv& env) { return env.context.product_name; }
json app_get_version(const Args&, CallEnv& env) { return env.context.version; }
json app_get_shell_version(const Args&, CallEnv&) { return kShellVersion; }

// Sending is never offered, so the permission is never granted.
json notification_is_permission_granted(const Args&, CallEnv&) { return false; }
json notification_request_permission(const Args&, CallEnv&) { return "denied"; }

// The name is checked before anything is emitted, so a refused call reaches no listener. An absent
// payload goes out as null, and the page's call resolves with null once emit has returned.
void event_emit(const Args& args, const std::shared_ptr<CallEnv>&, AppHandle& app, Responder reply) {
  const std::string event = args.string("event");
  if (event.empty()) args.invalid("event", "empty event name");
  app.emit(event, args.value("payload"));
  reply.resolve(nullptr);
}

}  // namespace

// Members are initialised in the order the struct declares them, so config and context are filled
// before scope and folders read from them. The initialisers must use the members, since config_in
// and context_in have already been moved from. Reordering the fields in the struct would break
// this.
CallEnv::CallEnv(PageApiConfig config_in, PageApiContext context_in)
    : config(std::move(config_in)),
      context(std::move(context_in)),
      scope(config.fs_scope, home_folder()),
      folders(gather_known_folder_inputs(context.identifier, context.resource_dir)) {
  // An empty pattern leaves the pointer null instead of compiling a regex that would match the
  // empty string. A malformed pattern makes std::regex throw, so construction of the CallEnv
  // fails.
  if (!config.shell_open_pattern.empty()) {
    shell_open_pattern = std::make_unique<std::regex>(config.shell_open_pattern, std::regex::ECMAScript);
  }
}

// The table is built on the first call and never changed afterwards, so threads can read it
// without a lock and pointers to its entries stay valid. An entry with two values sets the worker;
// one with nullptr in second place sets the main handler. An entry must set just one of them, as
// that decides which thread the work belongs to.
const std::vector<CallEntry>& page_api_calls() {
  static const std::vector<CallEntry> table = {
      {"fs.readFile", fs_call<fs_read_file>},
      {"fs.readTextFile", fs_call<fs_read_text_file>},
      {"fs.readTextFiles", fs_call<fs_read_text_files>},
      {"fs.writeFile", fs_call<fs_write_file>},
      {"fs.writeTextFile", fs_call<fs_write_text_file>},
      {"fs.readDir", fs_call<fs_read_dir>},
      {"fs.mkdir", fs_call<fs_mkdir>},
      {"fs.remove", fs_call<fs_remove>},
      {"fs.rename", fs_call<fs_rename>},
      {"fs.copyFile", fs_call<fs_copy_file>},
      {"fs.exists", fs_call<fs_exists>},

      {"path.homeDir", path_known_folder},
      {"path.documentDir", path_known_folder},
      {"path.desktopDir", path_known_folder},
      {"path.downloadDir", path_known_folder},
      {"path.pictureDir", path_known_folder},
      {"path.audioDir", path_known_folder},
      {"path.videoDir", path_known_folder},
      {"path.publicDir", path_known_folder},
      {"path.templateDir", path_known_folder},
      {"path.configDir", path_known_folder},
      {"path.dataDir", path_known_folder},
      {"path.localDataDir", path_known_folder},
      {"path.cacheDir", path_known_folder},
      {"path.appConfigDir", path_known_folder},
      {"path.appDataDir", path_known_folder},
      {"path.appLocalDataDir", path_known_folder},
      {"path.appCacheDir", path_known_folder},
      {"path.appLogDir", path_known_folder},
      {"path.resourceDir", path_known_folder},
      {"path.tempDir", path_known_folder},
      {"path.resolve", path_resolve_call},
      {"path.normalize", path_normalize_call},
      {"path.join", path_join_call},
      {"path.dirname", path_dirname_call},
      {"path.extname", path_extname_call},
      {"path.basename", path_basename_call},
      {"path.isAbsolute", path_is_absolute_call},
      {"path.sep", path_sep_call},

      {"dialog.open", nullptr, dialog_open},
      {"dialog.save", nullptr, dialog_save},
      {"dialog.message", nullptr, dialog_message},
      {"dialog.ask", nullptr, dialog_ask},
      {"dialog.confirm", nullptr, dialog_confirm},

      {"event.emit", nullptr, event_emit},

      {"shell.open", nullptr, shell_open},

      {"app.getName", app_get_name},
      {"app.getVersion", app_get_version},
      {"app.getShellVersion", app_get_shell_version},

      {"window.scaleFactor", nullptr, window_query},
      {"window.innerPosition", nullptr, window_query},
      {"window.outerPosition", nullptr, window_query},
      {"window.innerSize", nullptr, window_query},
      {"window.outerSize", nullptr, window_query},
      {"window.isFullscreen", nullptr, window_query},
      {"window.isMinimized", nullptr, window_query},
      {"window.isMaximized", nullptr, window_query},
      {"window.isFocused", nullptr, window_query},
      {"window.isDecorated", nullptr, window_query},
      {"window.isResizable", nullptr, window_query},
      {"window.isMaximizable", nullptr, window_query},
      {"window.isMinimizable", nullptr, window_query},
      {"window.isClosable", nullptr, window_query},
      {"window.isVisible", nullptr, window_query},
      {"window.title", nullptr, window_query},
      {"window.currentMonitor", nullptr, window_query},
      {"window.primaryMonitor", nullptr, window_query},
      {"window.availableMonitors", nullptr, window_query},
      {"window.theme", nullptr, window_query},
      {"window.setTitle", nullptr, window_set_title},

      {"clipboard.readText", nullptr, clipboard_read_text},
      {"clipboard.writeText", nullptr, clipboard_write_text},

      {"notification.isPermissionGranted", notification_is_permission_granted},
      {"notification.requestPermission", notification_request_permission},
  };
  return table;
}

// The comparison is exact and case-sensitive, so "fs.readfile" finds nothing. The returned pointer
// refers to the static table and needs no freeing; null means that there is no such call.
const CallEntry* find_call(std::string_view command) {
  for (const CallEntry& entry : page_api_calls()) {
    if (command == entry.command) return &entry;
  }
  return nullptr;
}

std::string refusal_text(std::string_view command) {
  // Only the first dot splits the name: "fs.chmod" gives "fs" and "chmod". Without a dot,
  // substr(0, npos) takes the whole text as the module and the call part stays empty.
  const std::size_t dot = command.find('.');
  const std::string module(command.substr(0, dot));
  const std::string call(dot == std::string_view::npos ? "" : command.substr(dot + 1));
  bool known_module = false;
  for (const CallEntry& entry : page_api_calls()) {
    // The dot is part of the prefix so that a module must match in full: "f." does not match
    // "fs.readFile", though "f" alone would.
    known_module = known_module || std::string_view(entry.command).starts_with(module + ".");
  }
  const std::string name = to_valid_utf8(command);
  // The command comes from the page and may hold broken UTF-8, so it is converted before it goes
  // into the message.
  if (!known_module)
    return name + " is not allowed: the " + to_valid_utf8(module) + " module is not offered to this page";
  // Here the module equals a prefix found in the table and needs no conversion, unlike the call
  // part.
  return name + " is not allowed: " + to_valid_utf8(call) + " of the " + module + " module is refused";
}

}  // namespace shell::page_api
