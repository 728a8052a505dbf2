#pragma once
// The workbench's native commands: package_canvas, build_canvas, abort_build.
#include <string>

#include "shell/app_handle.hpp"
#include "shell/json.hpp"
#include "shell/responder.hpp"

namespace quillo::packaging {

class BuildAbort;

void dispatch(shell::AppHandle& app, BuildAbort& abort, const std::string& command, const shell::json& args,
              shell::Responder reply);

}  // namespace quillo::packaging
