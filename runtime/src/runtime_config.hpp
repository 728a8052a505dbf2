#pragma once
// The runtime's generated configuration: identity, window, page-API allowlist, and its one
// native command.
#include <string>

#include "shell/app_config.hpp"

namespace quillo_runtime {

shell::Identity runtime_identity();
shell::WindowConfig runtime_window();
shell::PageApiConfig runtime_page_api();

// The page's native commands: "read_manifest" answers the manifest's text; any other name is
// rejected with "command <name> not found". Arguments are ignored.
void dispatch_command(shell::AppHandle& app, const std::string& command, const shell::json& args,
                      shell::Responder reply);

}  // namespace quillo_runtime
