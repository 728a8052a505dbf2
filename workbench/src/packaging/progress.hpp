#pragma once
// The `build_progress` event: {phase, stream, line}, sent from any thread.
#include <string_view>

#include "shell/app_handle.hpp"

namespace quillo::packaging {

// `stream` is "info" for the runner's own messages, "stdout" or "stderr" for a program's lines.
// Delivery failures are ignored.
void emit_progress(shell::AppHandle& app, std::string_view phase, std::string_view stream, std::string_view line);

}  // namespace quillo::packaging
