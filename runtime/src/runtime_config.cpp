#include "runtime_config.hpp"

#include "manifest.hpp"

namespace quillo_runtime {

shell::Identity runtime_identity() {
  return {"ZOQ Apps Runtime", "0.1.0", "com.brevaneworks.zoqappsruntime", "Brevane Works", "ZOQ Apps Runtime"};
}

shell::WindowConfig runtime_window() {
  shell::WindowConfig window;
  window.label = "main";
  window.page = "index.html";
  window.title = "App";
  window.width = 1200;
  window.height = 800;
  return window;
}

shell::PageApiConfig runtime_page_api() {
  shell::PageApiConfig config;
  config.offered = {
      "app.getName",
      "app.getVersion",
      "app.getShellVersion",
      "event.emit",
      // Window: every state query and the title setter.
      "window.scaleFactor",
      "window.innerPosition",
      "window.outerPosition",
      "window.innerSize",
      "window.outerSize",
      "window.isFullscreen",
      "window.isMinimized",
      "window.isMaximized",
      "window.isFocused",
      "window.isDecorated",
      "window.isResizable",
      "window.isMaximizable",
      "window.isMinimizable",
      "window.isClosable",
      "window.isVisible",
      "window.title",
      "window.currentMonitor",
      "window.primaryMonitor",
      "window.availableMonitors",
      "window.theme",
      "window.setTitle",
      // File system inside the home folder and chosen folders; copy, remove and rename refused.
      "fs.readTextFile",
      "fs.readFile",
      "fs.writeFile",
      "fs.writeTextFile",
      "fs.readDir",
      "fs.mkdir",
      "fs.exists",
      // Only the open dialog.
      "dialog.open",
      // Notifications: the permission queries, never sending.
      "notification.isPermissionGranted",
      "notification.requestPermission",
  };
  config.fs_scope = shell::FsScope::HomeAndChosenFolders;
  // Shell open is not offered, so no target pattern.
  return config;
}

void dispatch_command(shell::AppHandle&, const std::string& command, const shell::json&, shell::Responder reply) {
  if (command == "read_manifest") {
    const TextResult manifest = read_manifest();
    if (manifest.ok()) {
      reply.resolve(manifest.text);
    } else {
      reply.reject(manifest.error);
    }
    return;
  }
  reply.reject("command " + command + " not found");
}

}  // namespace quillo_runtime
