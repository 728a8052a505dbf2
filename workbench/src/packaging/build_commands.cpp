/*
 * Carries out the build commands as a series of child programs, announcing progress before each
 * and ending at the first failure. package_canvas runs the steps it is given once the policy
 * accepts them, while build_canvas runs a fixed install and build and then searches the output for
 * the installer. Both pass the shared BuildAbort to run_streaming, and abort_build acts on the
 * group recorded there. Path helpers at the top read Windows-style names by hand.
 */
#include "packaging/build_commands.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "shell/utf8.hpp"
#include "packaging/output_lines.hpp"
#include "packaging/progress.hpp"
#include "packaging/settings.hpp"
#include "packaging/step_runner.hpp"

namespace quillo::packaging {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Length of a Windows path prefix: "C:", "\\server\share", "\\?\x", "\\.\x".
std::size_t prefix_length(std::string_view p) {
  // For \\server\share\x.exe this skips "server", the separator and "share" and returns 14,
  // leaving the next separator to the caller. For \\?\C:\a one part follows the marker, so the
  // result is 6.
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    std::size_t i = 2;
    int parts = 2;  // server and share
    if (p.size() > 3 && (p[2] == '?' || p[2] == '.') && p[3] == '\\') {
      i = 4;
      parts = 1;
    }
    for (int k = 0; k < parts; ++k) {
      while (i < p.size() && !is_separator(p[i])) ++i;
      if (k + 1 < parts && i < p.size()) ++i;
    }
    return i;
  }
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) return 2;
  return 0;
}

// Follows symbolic links and accepts any file type, directories included. Every stat failure, a
// permission error too, counts as absent.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool is_installer_kind(std::string_view name) {
  if (name == "..") return false;
  const auto dot = name.rfind('.');
  // A name whose only dot comes first, such as ".deb", has no extension. The comparison below is
  // case-sensitive.
  if (dot == std::string_view::npos || dot == 0) return false;
  const auto ext = name.substr(dot + 1);
  return ext == "msi" || ext == "exe" || ext == "dmg" || ext == "deb" || ext == "AppImage";
}

// Entry names of `dir` in the order the system lists them, or the system's error text.
Result<std::vector<std::string>> list_dir(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return Error{std::strerror(errno)};
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    dirent* e = ::readdir(d);
    if (!e) {
      // Saved first because closedir may overwrite errno.
      const int err = errno;
      ::closedir(d);
      if (err) return Error{std::strerror(err)};
      return names;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
}

std::string join(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

}  // namespace

// For C:\tools\npm.cmd the prefix "C:" is cut off, the empty part before the first separator is
// ignored, "tools" becomes last and is then replaced by "npm.cmd".
std::string step_display_name(std::string_view program) {
  std::string_view rest = program.substr(prefix_length(program));
  std::string_view last;
  bool any = false;
  while (!rest.empty()) {
    std::size_t n = 0;
    while (n < rest.size() && !is_separator(rest[n])) ++n;
    const auto part = rest.substr(0, n);
    if (!part.empty() && part != ".") {
      last = part;
      any = true;
    }
    rest.remove_prefix(n < rest.size() ? n + 1 : n);
  }
  // A path ending in ".." names no file, so the full text is shown instead.
  if (!any || last == "..") return std::string(program);
  return std::string(last);
}

Result<std::string> package_canvas(shell::AppHandle& app, BuildAbort& abort, const PackagePlaces& places,
                                   const std::vector<PackageStep>& steps, const std::string& installer_path) {
  if (auto refusal = refuse_package_steps(places, steps)) return Error{std::move(*refusal)};
  for (const auto& step : steps) {
    const std::string name = step_display_name(step.program);
    emit_progress(app, step.phase, "info", "Running " + name);
    // The empty third value is where build_canvas passes its directory; these steps give none.
    auto run = run_streaming(app, abort, {step.program, step.args, std::nullopt}, step.phase);
    if (failed(run)) return std::get<Error>(std::move(run));
    if (const int code = std::get<int>(run); code != 0)
      return Error{name + " exited with code " + std::to_string(code)};
  }
  emit_progress(app, "moving", "info", "Verifying installer...");
  // Exit codes of zero do not prove that the file was written, so the path is looked up as well.
  if (!exists(installer_path)) return Error{"Installer was not produced at " + installer_path};
  emit_progress(app, "moving", "info", "Installer at " + installer_path);
  return installer_path;
}

bool abort_build(BuildAbort& abort) { return abort.kill_running(kill_process_tree); }

Result<std::string> build_canvas(shell::AppHandle& app, BuildAbort& abort, const std::string& build_dir) {
  using namespace settings;
  if (!exists(build_dir)) return Error{"Build directory does not exist: " + build_dir};

  emit_progress(app, "preparing", "info", "Checking toolchain...");
  // Both tools are checked before npm install runs, so a missing one is reported without first
  // waiting for the install.
  if (!tool_available(std::string(kNpmProgram)))
    return Error{"Node.js / npm is required to build installers. Install from " + std::string(kNodeDownloadUrl) +
                 " and try again."};
  if (!tool_available(std::string(kNativeBuildProgram)))
    return Error{"The " + std::string(kToolchainName) + " toolchain is required to build installers. Install from " +
                 std::string(kToolchainDownloadUrl) + " and try again."};

  emit_progress(app, "installing", "info", "Running npm install...");
  auto install = run_streaming(
      app, abort, {std::string(kNpmProgram), {"install", "--no-audit", "--no-fund"}, build_dir}, "installing");
  if (failed(install)) return std::get<Error>(std::move(install));
  if (const int code = std::get<int>(install); code != 0)
    return Error{"npm install exited with code " + std::to_string(code)};

  const std::string tool(kShellToolName);
  emit_progress(app, "building", "info", "Running " + tool + " build...");
  auto build = run_streaming(app, abort, {std::string(kNpxProgram), {tool, "build"}, build_dir}, "building");
  if (failed(build)) return std::get<Error>(std::move(build));
  if (const int code = std::get<int>(build); code != 0)
    return Error{tool + " build exited with code " + std::to_string(code)};

  // The folder name is built from the tool's name: a tool called x leads to
  // src-x/target/release/bundle under build_dir.
  const auto bundle = std::filesystem::path(build_dir) / ("src-" + tool) / "target" / "release" / "bundle";
  auto artifact = find_installer_artifact(bundle.string());
  if (failed(artifact)) return artifact;
  const auto& path = std::get<std::string>(artifact);
  emit_progress(app, "moving", "info", "Installer at " + path);
  return path;
}

Result<std::string> find_installer_artifact(const std::string& bundle_dir) {
  // File names on disk can hold arbitrary bytes, so paths are made valid UTF-8 before they go into
  // a message or result.
  if (!exists(bundle_dir)) return Error{"Bundle directory not found: " + shell::to_valid_utf8(bundle_dir)};
  auto entries = list_dir(bundle_dir);
  if (failed(entries)) return std::get<Error>(std::move(entries));

  std::optional<std::string> best;
  off_t best_size = 0;
  for (const auto& entry : std::get<std::vector<std::string>>(entries)) {
    const std::string sub = join(bundle_dir, entry);
    struct stat st;
    // Files lying directly in bundle_dir are passed over; a link to a directory counts as one
    // because stat follows it.
    if (::stat(sub.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    auto names = list_dir(sub);
    // A subdirectory that cannot be listed fails the whole search rather than being skipped.
    if (failed(names)) return std::get<Error>(std::move(names));
    for (const auto& name : std::get<std::vector<std::string>>(names)) {
      if (!is_installer_kind(name)) continue;
      const std::string candidate = join(sub, name);
      struct stat cs;
      // A candidate whose size cannot be read counts as 0 bytes and can still be chosen if nothing
      // larger turns up.
      const off_t size = ::stat(candidate.c_str(), &cs) == 0 ? cs.st_size : 0;
      // The first candidate is taken whatever its size, and later ones must be strictly larger.
      // Sizes 40, 90, 90 pick the first 90, so ties depend on the listing order.
      if (!best || size > best_size) {
        best = candidate;
        best_size = size;
      }
    }
  }
  if (!best) return Error{"No installer artifact found under " + shell::to_valid_utf8(bundle_dir)};
  return shell::to_valid_utf8(*best);
}

}  // namespace quillo::packaging
