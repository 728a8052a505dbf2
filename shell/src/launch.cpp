/*
 * Turns environment values and command-line arguments into launch settings. The functions take the
 * environment values as parameters, so their results depend only on what is passed in;
 * program_arguments() at the end reads the automation variable itself. A null or unusable value
 * falls back to a default or the configured limit instead of failing.
 */
#include "launch.hpp"

#include <charconv>
#include <cstring>
#include <string_view>

namespace shell {
namespace {

std::string xdg_dir(const char* value, std::string_view home, std::string_view fallback) {
  // Null, empty and relative values all take the fallback under `home`.
  if (value && value[0] == '/') return value;
  return std::string(home) + "/" + std::string(fallback);
}

// A positive integer that fits `out`; anything else leaves `out` as it is.
void read_positive(const char* text, unsigned& out) {
  if (!text || !*text) return;
  unsigned value = 0;
  const char* end = text + std::strlen(text);
  const auto [at, ec] = std::from_chars(text, end, value);
  // The whole text must be the number: "512" is taken, while "512MB" stops early, "-5" does not
  // parse as unsigned, and a value too big for unsigned gives an error code.
  if (ec == std::errc() && at == end && value > 0) out = value;
}

}  // namespace

WebProcessLimits web_process_limits(WebProcessLimits configured, bool automation, const char* memory_limit_mb_env,
                                    const char* unresponsive_ms_env) {
  // Outside automation the two variables have no effect, whatever they hold.
  if (automation) {
    read_positive(memory_limit_mb_env, configured.memory_limit_mb);
    read_positive(unresponsive_ms_env, configured.unresponsive_ms);
  }
  return configured;
}

bool automation_requested(const char* quillo_automation_env) {
  return quillo_automation_env && std::string_view(quillo_automation_env) == "1";
}

std::vector<std::string> launch_arguments(int argc, char** argv, bool automation) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) {
    if (!argv[i]) continue;
    // Index 0 is the program path and is kept whatever it says; each later argument equal to the
    // flag is dropped, not just the first.
    if (automation && i > 0 && std::string_view(argv[i]) == "--automation") continue;
    args.emplace_back(argv[i]);
  }
  return args;
}

ProfileDirs profile_dirs(std::string_view profile_dir, std::string_view cache_dir, std::string_view identifier,
                         const char* xdg_data_home, const char* xdg_cache_home, std::string_view home) {
  ProfileDirs dirs;
  // A given directory is used as it is, without the identifier. Otherwise, with no XDG value, home
  // "/home/u" and identifier "app", this gives "/home/u/.local/share/app".
  dirs.data = profile_dir.empty() ? xdg_dir(xdg_data_home, home, ".local/share") + "/" + std::string(identifier)
                                  : std::string(profile_dir);
  dirs.cache = cache_dir.empty() ? xdg_dir(xdg_cache_home, home, ".cache") + "/" + std::string(identifier)
                                 : std::string(cache_dir);
  return dirs;
}

}  // namespace shell

#include <cstdlib>

#include "shell/app_config.hpp"

namespace shell {

std::vector<std::string> program_arguments(int argc, char** argv) {
  return launch_arguments(argc, argv, automation_requested(std::getenv("QUILLO_AUTOMATION")));
}

}  // namespace shell
