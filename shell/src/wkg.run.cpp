// Placeholder until the GTK shell lands.
#include <iostream>

#include "shell/app_config.hpp"

namespace shell {

int run(AppConfig, int, char**) {
  std::cerr << "error while running application: the shell is not built yet\n";
  return 1;
}

}  // namespace shell

#include "wkg.main_window.hpp"

namespace shell::wkg {

GtkWindow* main_window() { return nullptr; }
WebKitWebView* main_web_view() { return nullptr; }

}  // namespace shell::wkg
