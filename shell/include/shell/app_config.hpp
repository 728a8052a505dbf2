#pragma once
// The generated configuration of one program: identity, window, embedded front end, page-API
// allowlist, and the native hooks. Built in code at start; nothing is read from a file.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_handle.hpp"
#include "shell/asset_bundle.hpp"
#include "shell/json.hpp"
#include "shell/page_api.hpp"
#include "shell/responder.hpp"

namespace shell {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string authors;
  std::string description;
};

struct WindowConfig {
  std::string label = "main";
  std::string page = "index.html";
  std::string title;
  int width = 1200;
  int height = 800;
};

// Handles the program's own native commands (names without a "." module prefix). Runs on the
// main thread; long work must move to a thread of its own and answer through `reply`.
using CommandHandler =
    std::function<void(AppHandle& app, const std::string& command, const json& args, Responder reply)>;

// Called in a later start's process before any window exists; the running instance gets the
// later start's working directory and arguments (program path first).
using SecondInstanceHandler =
    std::function<void(AppHandle& app, const std::vector<std::string>& args, const std::string& cwd)>;

// Limits of the web process that runs the page and the canvases in its frames. Past either, the
// shell ends the web process and loads the page again.
struct WebProcessLimits {
  // Memory, in MiB, well below a desktop's.
  unsigned memory_limit_mb = 2048;
  // How long the web process may stay unresponsive, in milliseconds.
  unsigned unresponsive_ms = 4000;
};

// Which downloads the web view keeps (the others are cancelled). Object URLs carry the origin
// of the page that made them, data URLs none.
enum class DownloadSources {
  // The page's own object URLs only: a page that frames untrusted code on another origin.
  PageObjectUrls,
  // Also data URLs: a page that runs its one canvas itself, whose downloads are all its own.
  PageObjectAndDataUrls,
};

struct SingleInstanceConfig {
  SecondInstanceHandler on_second_instance;
};

struct AppConfig {
  Identity identity;
  WindowConfig window;
  AssetBundle assets;
  PageApiConfig page_api;
  CommandHandler command_handler;
  std::function<void(AppHandle& app)> setup_hook;
  std::optional<SingleInstanceConfig> single_instance;
  // Persistent web-view profile: browser storage lives here. Empty: the shell's default
  // (`$XDG_DATA_HOME/<identifier>`).
  std::string profile_dir;
  // The web view's cache folder (HTTP and Cache API storage). Empty: `$XDG_CACHE_HOME/<identifier>`.
  std::string cache_dir;
  // The program's resource folder (what the page's resource-folder query answers).
  std::string resource_dir;
  // Window icon: PNG bytes, may be empty.
  std::string window_icon_png;
  WebProcessLimits web_process;
  DownloadSources downloads = DownloadSources::PageObjectUrls;
};

// The process's command line as the program should read it (program path first): under the
// end-to-end driver (QUILLO_AUTOMATION=1) without the driver's own "--automation" flag.
std::vector<std::string> program_arguments(int argc, char** argv);

// Runs the shell: plug-ins (single instance), window "main", start-up hook, event loop.
// Returns the process exit status; on a set-up failure prints
// "error while running application: <error>" to stderr and returns non-zero.
int run(AppConfig config, int argc, char** argv);

}  // namespace shell
