#pragma once
// The page-API modules ("fs.readTextFile", "path.documentDir", "dialog.open", ...) offered to
// a program's page, with that program's allowlist and file-system scope.
#include <memory>
#include <string>
#include <vector>

#include "shell/app_handle.hpp"
#include "shell/json.hpp"
#include "shell/responder.hpp"

namespace shell {

enum class FsScope {
  // Every path ("**"); a path holding a ".." step is refused.
  Anywhere,
  // Only inside the user's home folder (canonicalised), plus folders chosen in the open dialog
  // and their direct entries until the program ends.
  HomeAndChosenFolders,
};

struct PageApiConfig {
  // Offered calls as "<module>.<call>"; every other call is refused with an error naming both.
  std::vector<std::string> offered;
  FsScope fs_scope = FsScope::Anywhere;
  // Regular expression a shell-open target must match as a whole.
  std::string shell_open_pattern;
};

struct PageApiContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string resource_dir;
};

class PageApi {
 public:
  PageApi(PageApiConfig config, PageApiContext context);
  ~PageApi();
  PageApi(const PageApi&) = delete;
  PageApi& operator=(const PageApi&) = delete;

  // Main thread. Answers through `reply`, from the worker pool or the main thread.
  void call(AppHandle& app, const std::string& command, const json& args, Responder reply);

  // Whether the page may read `path` through a local-file URL (the file-system scope).
  bool may_read(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace shell
