#pragma once
// The file-system scope of a program's page: which paths its fs calls and local-file URLs may
// touch. Paths are checked after every symbolic link in them is resolved, so a link cannot
// lead out of the scope.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/page_api.hpp"

namespace shell::page_api {

// Whether `path` holds a ".." step (a component that is exactly "..").
bool has_parent_step(std::string_view path);

// Resolves every symbolic link in the absolute `path`, including a dangling last link, and keeps
// a missing tail as it is; the result is the place an operation on `path` lands. nullopt on a
// link loop.
std::optional<std::filesystem::path> resolve_links(const std::filesystem::path& path);

// Component-wise: `path` is `root` or lies below it ("/home/userX" is not below "/home/user").
bool is_within(const std::filesystem::path& path, const std::filesystem::path& root);

class FsScopeState {
 public:
  FsScopeState(FsScope scope, const std::string& home);

  FsScope scope() const { return scope_; }
  // `resolved` must come from resolve_links.
  bool allows(const std::filesystem::path& resolved) const;
  // A folder chosen in the open dialog: it and its direct entries, until the program ends.
  void admit_folder(const std::filesystem::path& folder);
  // A file chosen in the open dialog: that file only.
  void admit_file(const std::filesystem::path& file);

 private:
  FsScope scope_;
  std::optional<std::filesystem::path> home_;
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> folders_;
  std::vector<std::filesystem::path> files_;
};

}  // namespace shell::page_api
