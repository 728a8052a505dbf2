/*
 * Matches a list of steps against the allowed tools and argument forms, and answers with refusal
 * text or nothing. The program picks the rule set; the paths it checks are then resolved and
 * compared with places derived from PackagePlaces. A path that is relative or cannot be resolved
 * becomes an empty path, which leads to a refusal. Nothing is run or changed here.
 */
#include "packaging/package_policy.hpp"

#include "packaging/build_commands.hpp"
#include "shell/utf8.hpp"

namespace quillo::packaging {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRcedit = "tools/rcedit.exe";
constexpr const char* kMakensis = "tools/nsis/makensis.exe";

// Links resolved as far as the path exists; "" for a relative path, which names nothing certain.
fs::path settled(const fs::path& path) {
  if (!path.is_absolute()) return {};
  std::error_code ec;
  fs::path out = fs::weakly_canonical(path, ec);
  return ec ? fs::path() : out;
}

bool is_tool(const PackagePlaces& places, const fs::path& program, const char* tool) {
  const fs::path p = settled(program);
  // The empty test matters: a relative resource_dir also settles to an empty path, which an
  // unresolved program would otherwise equal.
  return !p.empty() && (p == settled(places.resource_dir / tool) || p == settled(places.resource_dir / "_up_" / tool));
}

// The package root that `file` lies in, `levels` folders below it; "" when it is not there.
fs::path package_root_of(const PackagePlaces& places, const fs::path& file, int levels) {
  fs::path root = settled(file).parent_path();
  // With `levels` 2, packages/p1/app/B.exe goes from p1/app up to p1, whose parent must be
  // packages; with 1, packages/p1/installer.nsi gives p1 without a further step.
  for (int i = 1; i < levels; ++i) root = root.parent_path();
  const fs::path packages = settled(places.packages_dir);
  if (packages.empty() || root.parent_path() != packages || root.filename().empty()) return {};
  return root;
}

std::string shown(const std::string& text) { return shell::to_valid_utf8(text); }

std::optional<std::string> refuse_rcedit(const PackagePlaces& places, const PackageStep& step) {
  const std::string name = step_display_name(step.program);
  const auto& a = step.args;
  const fs::path exe = a.empty() ? fs::path() : settled(a[0]);
  if (exe.empty() || exe.extension() != ".exe" || exe.parent_path().filename() != "app" ||
      package_root_of(places, exe, 2).empty()) {
    return name + " edits only an executable staged in " + shown(places.packages_dir.string()) +
           "; refused: " + shown(a.empty() ? std::string() : a[0]);
  }
  // a[0] is the executable, so options start at 1. For one icon option followed by one version
  // string, `i` goes 1, 3, 6 and ends at the size; an option short of its values falls to the last
  // branch and is refused.
  for (std::size_t i = 1; i < a.size();) {
    if (a[i] == "--set-icon" && i + 1 < a.size()) {
      if (settled(a[i + 1]) != exe.parent_path() / "app-icon.ico") {
        return name + " sets only the staged app-icon.ico beside the executable; refused: " + shown(a[i + 1]);
      }
      i += 2;
    } else if (a[i] == "--set-version-string" && i + 2 < a.size()) {
      i += 3;
    } else {
      return name + " option refused: " + shown(a[i]);
    }
  }
  return std::nullopt;
}

std::optional<std::string> refuse_makensis(const PackagePlaces& places, const PackageStep& step) {
  const std::string name = step_display_name(step.program);
  // Exactly one argument, so no switch can accompany the script; none or several leave the path
  // empty.
  const fs::path script = step.args.size() == 1 ? settled(step.args[0]) : fs::path();
  if (script.empty() || script.filename() != "installer.nsi" || package_root_of(places, script, 1).empty()) {
    std::string given;
    for (const auto& arg : step.args) given += (given.empty() ? "" : " ") + shown(arg);
    return name + " compiles only an installer.nsi staged in " + shown(places.packages_dir.string()) +
           "; refused: " + given;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> refuse_package_steps(const PackagePlaces& places, const std::vector<PackageStep>& steps) {
  for (const PackageStep& step : steps) {
    std::optional<std::string> refusal;
    if (is_tool(places, step.program, kRcedit)) {
      refusal = refuse_rcedit(places, step);
    } else if (is_tool(places, step.program, kMakensis)) {
      refusal = refuse_makensis(places, step);
    } else {
      refusal = "package_canvas runs only the workbench's " + std::string(kRcedit) + " and " + kMakensis +
                "; refused: " + shown(step.program);
    }
    // The first refusal ends the scan; an empty list is accepted.
    if (refusal) return refusal;
  }
  return std::nullopt;
}

}  // namespace quillo::packaging
