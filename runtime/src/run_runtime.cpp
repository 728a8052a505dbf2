#include "run_runtime.hpp"

#include <cstdint>
#include <filesystem>

#include "manifest.hpp"
#include "profile.hpp"
#include "runtime_config.hpp"
#include "shell/app_config.hpp"
#include "window_icon.hpp"

// Linked in by quillo_embed_assets (runtime/CMakeLists.txt).
extern "C" const uint8_t quillo_runtime_assets[];
extern "C" const uint8_t quillo_runtime_assets_end[];
extern "C" const uint8_t quillo_runtime_icon[];
extern "C" const uint8_t quillo_runtime_icon_end[];

namespace quillo_runtime {

int run_runtime(int argc, char** argv) {
  shell::AppConfig config;
  // Before anything else: the app's own profile, named after its bundle id.
  const TextResult manifest = manifest_path();
  if (manifest.ok()) {
    const AppProfile profile = choose_profile(manifest.text, profile_env_from_process());
    config.profile_dir = profile.data;
    config.cache_dir = profile.cache;
  }

  config.identity = runtime_identity();
  config.window = runtime_window();
  config.assets = shell::AssetBundle::from_blob(quillo_runtime_assets, quillo_runtime_assets_end);
  config.page_api = runtime_page_api();
  config.command_handler = dispatch_command;
  // The app's canvas runs in the page itself: a data URL it downloads is its own.
  config.downloads = shell::DownloadSources::PageObjectAndDataUrls;
  std::string built_in_icon =
      shell::AssetBundle::from_blob(quillo_runtime_icon, quillo_runtime_icon_end).read("/icon-32.png").value_or("");
  if (const TextResult exe = current_exe(); exe.ok()) {
    config.resource_dir = std::filesystem::path(exe.text).parent_path().string();
    config.window_icon_png = window_icon_png(exe.text, std::move(built_in_icon));
  } else {
    config.window_icon_png = std::move(built_in_icon);
  }
  return shell::run(std::move(config), argc, argv);
}

}  // namespace quillo_runtime
