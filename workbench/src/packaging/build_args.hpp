#pragma once
// Records of the build commands and the readers of their page arguments. Every rejection is the
// text the page shows: "invalid args `<key>` for command `<command>`: <reason>".
#include <string>
#include <vector>

#include "packaging/arg_value.hpp"
#include "packaging/result.hpp"

namespace quillo::packaging {

// One program of a build, as the page sends it.
struct PackageStep {
  std::string phase;
  std::string program;
  std::vector<std::string> args;
};

struct PackageCanvasArgs {
  std::vector<PackageStep> steps;
  std::string installer_path;
};

struct BuildCanvasArgs {
  std::string build_dir;
};

// A step given as {"phase", "program", "args"} or as [phase, program, args]; the error is the
// reason alone (no "invalid args" prefix).
Result<PackageStep> read_package_step_object(const ArgValue& value);
Result<PackageStep> read_package_step_array(const ArgValue& value);

// Argument objects of the commands, read in the order of their keys; the first error wins.
// A value that is not an object reads as an object without members.
Result<PackageCanvasArgs> read_package_canvas_args(const ArgValue& args);
Result<BuildCanvasArgs> read_build_canvas_args(const ArgValue& args);

}  // namespace quillo::packaging
