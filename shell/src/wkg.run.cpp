// shell::run: plug-ins (single instance), GTK, window "main", start-up hook, event loop.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "launch.hpp"
#include "shell/app_config.hpp"
#include "single_instance.hpp"
#include "wkg.engine.hpp"

namespace shell {
namespace {

int fail(const std::string& error) {
  std::cerr << "error while running application: " << error << "\n";
  return 1;
}

std::string current_dir() {
  std::error_code ec;
  auto dir = std::filesystem::current_path(ec);
  return ec ? std::string() : dir.string();
}

}  // namespace

int run(AppConfig config, int argc, char** argv) {
  const bool automation = automation_requested(std::getenv("QUILLO_AUTOMATION"));
  if (!automation) {
    // The remote inspector would let any local process drive the page; only the test harness
    // may have it, and it says so with QUILLO_AUTOMATION=1.
    unsetenv("WEBKIT_INSPECTOR_SERVER");
    unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
  }
  const std::vector<std::string> args = launch_arguments(argc, argv, automation);

  std::unique_ptr<single_instance::Guard> guard;
  if (config.single_instance) {
    auto acquired = single_instance::acquire(config.identity.identifier, args, current_dir());
    if (acquired.outcome == single_instance::Outcome::HandedOver) return 0;
    if (acquired.outcome == single_instance::Outcome::Unanswered) return fail(acquired.error);
    guard = std::move(acquired.guard);
  }

  if (!gtk_init_check(&argc, &argv)) return fail("GTK could not be initialised (no display?)");
  g_set_application_name(config.identity.product_name.c_str());

  // Never destroyed: page-API jobs on the worker pool may still hold it when the loop ends.
  auto* engine = new Engine(config, automation);
  if (std::string error = engine->open_main_window(); !error.empty()) return fail(error);

  if (guard && config.single_instance->on_second_instance) {
    auto& handler = config.single_instance->on_second_instance;
    single_instance::attach(
        *guard, [engine, &handler](std::vector<std::string> later, std::string cwd) { handler(*engine, later, cwd); });
  }
  if (config.setup_hook) config.setup_hook(*engine);

  gtk_main();

  engine->release_web_processes(2000);
  guard.reset();
  // Closing the window ends the program. Worker threads may be mid-job; ending here, without
  // running destructors under them, is what makes that safe.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace shell
