#include "run_app.hpp"


#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file_types/file_associations.hpp"
#include "handover/handover.hpp"
#include "packaging/dispatcher.hpp"
#include "packaging/step_runner.hpp"
#include "page_api_config.hpp"
#include "shell/app_config.hpp"
#include "shell/known_folders.hpp"

// The embedded front end, linked in by cmake/EmbedAssets.cmake.
extern "C" const uint8_t quillo_workbench_assets[];
extern "C" const uint8_t quillo_workbench_assets_end[];

namespace quillo {
namespace {

namespace fs = std::filesystem;

std::string executable_path(const char* argv0) {
  std::error_code ec;
  if (auto exe = fs::read_symlink("/proc/self/exe", ec); !ec && !exe.empty()) return exe.string();
  if (!argv0) return {};
  auto abs = fs::absolute(argv0, ec);
  return ec ? std::string() : abs.lexically_normal().string();
}

std::string current_dir() {
  std::error_code ec;
  const auto dir = fs::current_path(ec);
  return ec ? std::string() : dir.string();
}

}  // namespace

int run_app(int argc, char** argv) {
  // A peer that goes away (a later start, a build step's pipe) must never end the workbench.
  packaging::ignore_sigpipe();
  const std::string exe = executable_path(argc > 0 ? argv[0] : nullptr);

  // 1. File types, at every start; the result does not matter.
  if (!exe.empty()) register_file_associations(exe);

  // 2. The file to open, if any.
  const std::optional<std::string> file = first_start_file(shell::program_arguments(argc, argv), current_dir());

  // 3.-8. The shell's configuration.
  shell::AppConfig config;
  config.single_instance = shell::SingleInstanceConfig{&on_second_instance};

  config.identity = {"ZOQ Apps", "0.3.9", "com.brevaneworks.zoqapps", "Brevane Works", "ZOQ Apps desktop app"};
  config.resource_dir = exe.empty() ? std::string() : fs::path(exe).parent_path().string();

  // Shared by the three build commands; lives as long as the process. The steps may only use
  // what staging put into the page's "appCache" folder.
  const auto cache = shell::known_folder_path("appCache", config.identity.identifier, config.resource_dir);
  auto* build = new packaging::BuildContext(
      {config.resource_dir, cache ? fs::path(*cache) / "packages" : fs::path()});
  config.command_handler = [build](shell::AppHandle& app, const std::string& command, const shell::json& args,
                                   shell::Responder reply) {
    packaging::dispatch(app, *build, command, args, std::move(reply));
  };
  config.setup_hook = [file](shell::AppHandle& app) { setup_hook(app, file); };

  config.window.label = "main";
  config.window.page = "index.html";
  config.window.title = "ZOQ Apps";
  config.window.width = 1200;
  config.window.height = 800;
  config.assets = shell::AssetBundle::from_blob(quillo_workbench_assets, quillo_workbench_assets_end);
  config.window_icon_png = config.assets.read("/favicon-32x32.png").value_or("");
  config.page_api = workbench_page_api();

  // 9.-10. Plug-ins (single instance), window "main", start-up hook, event loop.
  return shell::run(std::move(config), argc, argv);
}

}  // namespace quillo
