#include "page_api_config.hpp"

#include <cstdint>

namespace quillo {

shell::PageApiConfig workbench_page_api() {
  shell::PageApiConfig config;
  config.offered = {
      // File system: every path (a ".." step is refused by the shell).
      "fs.readFile", "fs.readTextFile", "fs.readTextFiles", "fs.writeFile", "fs.writeTextFile", "fs.readDir",
      "fs.mkdir", "fs.remove", "fs.rename", "fs.copyFile", "fs.exists",
      // Paths: known folders and path arithmetic.
      "path.homeDir", "path.documentDir", "path.desktopDir", "path.downloadDir", "path.pictureDir", "path.audioDir",
      "path.videoDir", "path.publicDir", "path.templateDir", "path.configDir", "path.dataDir", "path.localDataDir",
      "path.cacheDir", "path.appConfigDir", "path.appDataDir", "path.appLocalDataDir", "path.appCacheDir",
      "path.appLogDir", "path.resourceDir", "path.tempDir", "path.resolve", "path.normalize", "path.join",
      "path.dirname", "path.extname", "path.basename", "path.isAbsolute", "path.sep",
      // Dialogs.
      "dialog.open", "dialog.save", "dialog.message", "dialog.ask", "dialog.confirm",
      // Events (listening is the bridge's own).
      "event.emit",
      // Shell: opening targets that match the pattern; running programs is never offered.
      "shell.open",
      // Application queries; hide and show are refused.
      "app.getName", "app.getVersion", "app.getShellVersion",
      // Window: queries only; every call that changes a window, the title included, is refused.
      "window.scaleFactor", "window.innerPosition", "window.outerPosition", "window.innerSize", "window.outerSize",
      "window.isFullscreen", "window.isMinimized", "window.isMaximized", "window.isFocused", "window.isDecorated",
      "window.isResizable", "window.isMaximizable", "window.isMinimizable", "window.isClosable", "window.isVisible",
      "window.title", "window.currentMonitor", "window.primaryMonitor", "window.availableMonitors", "window.theme",
      // Clipboard text.
      "clipboard.readText", "clipboard.writeText",
      // Notifications: nothing is offered.
  };
  // The library list's read (the project folder's canvas files without their code), started as
  // the program starts so it is done when the page asks; the page's call has these arguments.
  config.early_calls = {{"fs.readTextFiles",
                         {{"path", "ZOQ Apps Projects"},
                          {"baseDir", "document"},
                          {"extensions", shell::json::array({".zoqapp", ".quillodesk"})},
                          {"maxBytes", std::uint64_t{64} * 1024 * 1024},
                          {"omitFields", shell::json::array({"code"})}}}};
  config.fs_scope = shell::FsScope::Anywhere;
  config.shell_open_pattern = R"(^([a-zA-Z]:[\\/]|[\\/]|https?://|mailto:|tel:).*)";
  return config;
}

}  // namespace quillo
