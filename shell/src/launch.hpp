#pragma once
// Decisions about a launch that depend only on the environment and the command line.
#include <string>

#include "shell/app_config.hpp"
#include <string_view>
#include <vector>

namespace shell {

// Automation (a WebDriver session, the remote inspector) is honoured only when the end-to-end
// harness asks for it explicitly.
bool automation_requested(const char* quillo_automation_env);

// The arguments the program works with (program path first). The driver starts the program
// with "--automation" before the harness's own arguments; in automation mode that flag is
// removed so the first argument is the harness's.
std::vector<std::string> launch_arguments(int argc, char** argv, bool automation);

// The web-process limits of a run: `configured`, or in automation mode the values of
// QUILLO_TEST_WEB_MEMORY_LIMIT_MB and QUILLO_TEST_UNRESPONSIVE_MS where they are positive
// integers (tests reach the limits sooner).
WebProcessLimits web_process_limits(WebProcessLimits configured, bool automation, const char* memory_limit_mb_env,
                                    const char* unresponsive_ms_env);

struct ProfileDirs {
  std::string data;
  std::string cache;
};

// Where the web view keeps browser storage and its cache: `profile_dir` when given, else
// `$XDG_DATA_HOME/<identifier>` (default ~/.local/share); the cache in `cache_dir` when given,
// else `$XDG_CACHE_HOME/<identifier>` (default ~/.cache). Relative XDG values are ignored, as
// the XDG rules ask.
ProfileDirs profile_dirs(std::string_view profile_dir, std::string_view cache_dir, std::string_view identifier,
                         const char* xdg_data_home, const char* xdg_cache_home, std::string_view home);

}  // namespace shell
