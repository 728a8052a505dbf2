// Placeholder until the GTK shell lands.
#include <iostream>

#include "shell/app_config.hpp"

namespace shell {

int run(AppConfig, int, char**) {
  std::cerr << "error while running application: the shell is not built yet\n";
  return 1;
}

}  // namespace shell
