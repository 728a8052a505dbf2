#pragma once
// The one table of page-API calls this shell implements, "<module>.<call>" -> handler. A
// program's allowlist picks from it; web/common/src/pageApi/ mirrors it call for call.
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "page_api/args.hpp"
#include "page_api/fs_scope.hpp"
#include "page_api/known_folders.hpp"
#include "shell/app_handle.hpp"
#include "shell/page_api.hpp"
#include "shell/responder.hpp"

namespace shell::page_api {

// The shell's own version, what `app.getShellVersion` answers.
inline constexpr const char* kShellVersion = "0.1.0";

// What the calls of one program share; lives as long as its PageApi and every call in flight.
struct CallEnv {
  CallEnv(PageApiConfig config, PageApiContext context);

  PageApiConfig config;
  PageApiContext context;
  FsScopeState scope;
  KnownFolderInputs folders;
  std::unique_ptr<std::regex> shell_open_pattern;  // null: no target is admitted
};

// Blocking work without GTK: run on the worker pool; the result resolves the call.
using WorkerCall = json (*)(const Args& args, CallEnv& env);
// GTK work on the main thread; answers through `reply`, now or from a later callback.
using MainCall = void (*)(const Args& args, const std::shared_ptr<CallEnv>& env, AppHandle& app, Responder reply);

struct CallEntry {
  const char* command;
  WorkerCall worker = nullptr;
  MainCall main = nullptr;
};

const std::vector<CallEntry>& page_api_calls();
const CallEntry* find_call(std::string_view command);

// "<module>.<call> is not allowed: ...", naming both.
std::string refusal_text(std::string_view command);

}  // namespace shell::page_api
