#include "handover/handover.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace quillo {

namespace {

constexpr const char* kOpenFile = "open-file";

bool names_existing_path(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

void emit_ignoring_failure(shell::AppHandle& app, const std::string& path) {
  try {
    app.emit(kOpenFile, shell::json(path));
  } catch (...) {
    // A failed send is dropped: nothing is shown and nothing is retried.
  }
}

}  // namespace

void emit_open_file_later(shell::AppHandle& app, std::string path) {
  std::this_thread::sleep_for(kOpenFileDelay);
  emit_ignoring_failure(app, path);
}

bool setup_hook(shell::AppHandle& app, const std::optional<std::string>& file) {
  if (!file) return false;
  try {
    // The app handle lives as long as the process; the thread is not joined.
    std::thread(emit_open_file_later, std::ref(app), *file).detach();
    return true;
  } catch (...) {
    // Without a thread the file is not sent; the start goes on.
    return false;
  }
}

std::optional<std::string> first_start_file(const std::vector<std::string>& args, const std::string& cwd) {
  namespace fs = std::filesystem;
  if (args.size() < 2 || args[1].empty()) return std::nullopt;
  fs::path path(args[1]);
  if (path.is_relative()) path = fs::path(cwd) / path;
  if (!names_existing_path(path.string())) return std::nullopt;
  const bool has_parent_step = std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
  std::error_code ec;
  // ".." follows links as the system does; without one, only "." steps and doubled separators go.
  if (has_parent_step) {
    if (auto canonical = fs::canonical(path, ec); !ec) return canonical.string();
  }
  return path.lexically_normal().string();
}

std::optional<std::string> first_existing_argument(const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); ++i)
    if (names_existing_path(args[i])) return args[i];
  return std::nullopt;
}

void on_second_instance(shell::AppHandle& app, const std::vector<std::string>& args, const std::string&) {
  try {
    app.present_main_window();
  } catch (...) {
  }
  if (const auto path = first_existing_argument(args)) emit_ignoring_failure(app, *path);
}

}  // namespace quillo
