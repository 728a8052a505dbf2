// Opening a target with the desktop's default handler. GIO picks the handler and starts it
// with the target as one argument; no shell is involved.
#include <gio/gio.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

#include "page_api/dialog_options.hpp"
#include "page_api/shell_open.hpp"
#include "page_api/wkg.calls.hpp"

namespace shell::page_api {

namespace {

// Carries the reply and the target across the asynchronous launch. It is allocated by shell_open
// and freed by on_launched.
struct LaunchState {
  std::string target;
  Responder reply;
};

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  // Taking ownership first frees the state on both the success and the failure branch.
  std::unique_ptr<LaunchState> state(static_cast<LaunchState*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    state->reply.resolve(nullptr);
  } else {
    state->reply.reject("shell.open: could not open " + state->target + ": " +
                        (error ? error->message : "unknown error"));
    g_clear_error(&error);
  }
}

// Automation mode: the target is recorded instead of launched, one per line.
bool record_for_tests(const std::string& target) {
  if (!automation_mode()) return false;
  const char* log = std::getenv("QUILLO_TEST_SHELL_OPEN_LOG");
  // False makes shell_open go on to a real launch, so automation mode without a log path still
  // opens the target.
  if (!log || !*log) return false;
  static std::mutex mutex;
  // The temporary stream closes at the end of its statement, still under the lock, so lines of
  // concurrent calls cannot mix.
  std::lock_guard lock(mutex);
  std::ofstream(log, std::ios::binary | std::ios::app) << target << "\n";
  return true;
}

}  // namespace

void shell_open(const Args& args, const std::shared_ptr<CallEnv>& env, AppHandle&, Responder reply) {
  const std::string target = args.string("target");
  if (!shell_open_matches(env->shell_open_pattern.get(), target)) {
    fail(args.command(), "the target is not allowed by the shell-open pattern: " + target);
  }
  const OpenPlan plan = plan_shell_open(target);
  if (const auto* refusal = std::get_if<OpenRefusal>(&plan)) fail(args.command(), refusal->reason);
  // Recording comes after the pattern and plan checks, so a target refused in normal use is
  // refused in automation mode too.
  if (record_for_tests(target)) {
    reply.resolve(nullptr);
    return;
  }
  std::string uri;
  if (const auto* u = std::get_if<OpenUri>(&plan)) {
    uri = u->uri;
  } else {
    GError* error = nullptr;
    gchar* file_uri = g_filename_to_uri(std::get<OpenPath>(plan).path.c_str(), nullptr, &error);
    if (!file_uri) {
      // The text is copied because clearing the error frees its message.
      const std::string message = error ? error->message : "not a local path";
      g_clear_error(&error);
      fail(args.command(), "could not open " + target + ": " + message);
    }
    uri = file_uri;
    g_free(file_uri);
  }
  // The reply moves into the state, so from here on only on_launched can answer the call.
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, on_launched,
                                          new LaunchState{target, std::move(reply)});
}

}  // namespace shell::page_api
