#pragma once
// Passing a file from the command line, or from a later start, to the page as `open-file`.
#include <optional>
#include <string>
#include <vector>

#include "shell/app_handle.hpp"

namespace quillo {

void setup_hook(shell::AppHandle& app, const std::optional<std::string>& file);
void on_second_instance(shell::AppHandle& app, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace quillo
