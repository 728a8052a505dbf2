#include "run_runtime.hpp"

#include "shell/app_config.hpp"

namespace quillo_runtime {

int run_runtime(int argc, char** argv) {
  shell::AppConfig config;
  return shell::run(std::move(config), argc, argv);
}

}  // namespace quillo_runtime
