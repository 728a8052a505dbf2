#include "run_app.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "file_types/file_associations.hpp"
#include "handover/handover.hpp"
#include "identity.hpp"
#include "packaging/dispatcher.hpp"
#include "packaging/step_runner.hpp"
#include "page_api_config.hpp"
#include "shell/app_config.hpp"
#include "shell/known_folders.hpp"
#include "shell/program_path.hpp"

// The embedded front end, linked in by cmake/EmbedAssets.cmake.
extern "C" const uint8_t quillo_workbench_assets[];
extern "C" const uint8_t quillo_workbench_assets_end[];

namespace quillo {
namespace {

namespace fs = std::filesystem;

// The kernel's name for the executable; `argv0` made absolute when /proc cannot tell.
std::string executable_path(const char* argv0) {
  std::error_code ec;
  if (std::string exe = shell::own_executable_path(ec); !exe.empty()) return exe;
  if (!argv0) return {};
  const auto abs = fs::absolute(argv0, ec);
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

  // The desktop learns the canvas file types at every start, beside the window's own start: in
  // a new home the database tools take a while. A failure changes nothing here.
  std::thread file_types([exe] {
    if (!exe.empty()) register_file_associations(exe);
  });

  // The file this start opens, made absolute before it reaches the page.
  const std::optional<std::string> file = first_start_file(shell::program_arguments(argc, argv), current_dir());

  // Who the program is; its resource folder (tools/, runtime-prebuilt/) is the executable's.
  shell::AppConfig config;
  config.identity = {std::string(kProductName), std::string(kVersion), std::string(kIdentifier), std::string(kAuthors),
                     std::string(kDescription)};
  config.resource_dir = exe.empty() ? std::string() : fs::path(exe).parent_path().string();

  // A later start hands its arguments to this one and ends.
  config.single_instance = shell::SingleInstanceConfig{&on_second_instance};

  // The build commands, sharing one build thread for the life of the process. Their steps may
  // only use what staging put into the page's "appCache" folder.
  const auto cache = shell::known_folder_path("appCache", config.identity.identifier, config.resource_dir);
  auto* build = new packaging::BuildContext({config.resource_dir, cache ? fs::path(*cache) / "packages" : fs::path()});
  config.command_handler = [build](shell::AppHandle& app, const std::string& command, const shell::json& args,
                                   shell::Responder reply) {
    packaging::dispatch(app, *build, command, args, std::move(reply));
  };
  // Once the window is up, the file taken at start goes to the page.
  config.setup_hook = [file](shell::AppHandle& app) { setup_hook(app, file); };

  // Window "main" with the embedded front end and the page's allowlist.
  config.window.label = "main";
  config.window.page = "index.html";
  config.window.title = std::string(kProductName);
  config.window.width = 1200;
  config.window.height = 800;
  config.assets = shell::AssetBundle::from_blob(quillo_workbench_assets, quillo_workbench_assets_end);
  config.window_icon_png = config.assets.read("/favicon-32x32.png").value_or("");
  config.page_api = workbench_page_api();

  // The shell takes over: the hand-over to a running instance, the window, the event loop.
  const int status = shell::run(std::move(config), argc, argv);
  file_types.join();
  return status;
}

}  // namespace quillo
