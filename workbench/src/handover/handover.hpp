#pragma once
// Passing a file from the command line, or from a later start, to the page as `open-file`.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_handle.hpp"

namespace quillo {

// How long after the start-up hook the first start's file is sent: the page needs the time to
// register its listener. A listener that comes later misses the event.
inline constexpr std::chrono::nanoseconds kOpenFileDelay =
    std::chrono::seconds(1) + std::chrono::nanoseconds(500'000'000);

// The start-up hook: with a file taken at start, a short thread sends it once after the delay.
// True when that thread was started.
bool setup_hook(shell::AppHandle& app, const std::optional<std::string>& file);

// Body of that thread: sleeps, then emits `open-file` with the path exactly as given.
void emit_open_file_later(shell::AppHandle& app, std::string path);

// The running workbench's answer to a later start (main thread): brings window "main" to the
// front, then sends the first argument after the program path that names an existing file or
// folder, as given; a relative one is checked against this process's working directory. The
// later start's own working directory is not used.
void on_second_instance(shell::AppHandle& app, const std::vector<std::string>& args, const std::string& cwd);

// The file the first start opens: its first argument when it names an existing file or folder,
// made absolute against `cwd` (the page reads absolute paths only). Later arguments are never
// looked at.
std::optional<std::string> first_start_file(const std::vector<std::string>& args, const std::string& cwd);

// The argument `on_second_instance` sends, if any.
std::optional<std::string> first_existing_argument(const std::vector<std::string>& args);

}  // namespace quillo
