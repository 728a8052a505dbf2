#include "run_app.hpp"

#include "shell/app_config.hpp"

namespace quillo {

int run_app(int argc, char** argv) {
  shell::AppConfig config;
  return shell::run(std::move(config), argc, argv);
}

}  // namespace quillo
