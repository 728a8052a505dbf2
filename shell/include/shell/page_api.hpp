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

// A call the program makes itself as it starts, before its page has loaded: when the page makes
// the same call (same command, equal arguments) soon after, it is answered with that result
// instead of waiting for the work. The call runs with the page's own allowlist and scope.
struct EarlyCall {
  std::string command;
  json args;
};

struct PageApiConfig {
  // Offered calls as "<module>.<call>"; every other call is refused with an error naming both.
  std::vector<std::string> offered;
  // Worker calls started when the page API is made; each answers at most one page call.
  std::vector<EarlyCall> early_calls;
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

  // Main thread. The page the early calls were made for is gone: a later page's calls do the work
  // afresh, and results not taken are let go.
  void end_early_calls();

  // Whether the page may read `path` through a local-file URL (the file-system scope).
  bool may_read(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace shell
