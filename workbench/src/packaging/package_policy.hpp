#pragma once
// What package_canvas may run: only the two tools of the workbench's resource folder, on files
// that staging left in the cache's packages folder. The page is trusted code, but a command that
// could start any program would turn any script that ever reached the bridge into a launcher.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "packaging/build_args.hpp"

namespace quillo::packaging {

struct PackagePlaces {
  // The folder of `quillo`: tools/rcedit.exe and tools/nsis/makensis.exe (also under `_up_/`).
  std::filesystem::path resource_dir;
  // <appCache>/packages: one package root per build, <root>/app/<B>.exe and <root>/installer.nsi.
  std::filesystem::path packages_dir;
};

// The refusal text for the first step that staging would not produce, or nullopt when every step
// is one of: rcedit on a staged executable with `--set-icon <its app-icon.ico>` and
// `--set-version-string <key> <value>` options; makensis on a staged installer.nsi. Paths are
// compared after resolving links, so a link cannot lead a step elsewhere.
std::optional<std::string> refuse_package_steps(const PackagePlaces& places, const std::vector<PackageStep>& steps);

}  // namespace quillo::packaging
