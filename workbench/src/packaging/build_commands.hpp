#pragma once
// Bodies of the build commands. They run on the build thread (abort_build on any thread) and
// report through `build_progress` events; each answers a value or the rejection text.
#include <string>
#include <string_view>
#include <vector>

#include "packaging/build_abort.hpp"
#include "packaging/build_args.hpp"
#include "packaging/package_policy.hpp"
#include "packaging/result.hpp"
#include "shell/app_handle.hpp"

namespace quillo::packaging {

// The file-name part of `program` read as a Windows path ("\" and "/" both separate, "." parts
// and trailing separators ignored); the whole text when there is none ("", ".", "C:\", "a\..").
std::string step_display_name(std::string_view program);

// Refuses steps that staging would not produce (see package_policy.hpp) before anything runs;
// then runs the steps in order and checks that something exists at the installer path.
Result<std::string> package_canvas(shell::AppHandle& app, BuildAbort& abort, const PackagePlaces& places,
                                   const std::vector<PackageStep>& steps, const std::string& installer_path);

// True when a step was running and its process tree was told to end.
bool abort_build(BuildAbort& abort);

// npm install and the shell tool's build in `build_dir`, then the installer it left behind.
Result<std::string> build_canvas(shell::AppHandle& app, BuildAbort& abort, const std::string& build_dir);

// The largest file with an installer extension one level below `bundle_dir`.
Result<std::string> find_installer_artifact(const std::string& bundle_dir);

}  // namespace quillo::packaging
