// The page-API dispatcher: the allowlist check, then the call's handler on the worker pool
// (blocking work) or on the main thread (GTK work).
#include "shell/page_api.hpp"

#include <algorithm>
#include <filesystem>

#include "early_calls.hpp"
#include "page_api/calls.hpp"
#include "worker_pool.hpp"

namespace shell {

using page_api::Args;
using page_api::CallEntry;
using page_api::CallEnv;
using page_api::CallError;

struct PageApi::Impl {
  // Shared with the jobs posted to the worker pool, so the environment outlives this object while
  // a call is still running.
  std::shared_ptr<CallEnv> env;
  EarlyCalls early;
};

namespace {

// Runs `fn` and turns whatever it throws into a rejection, so no exception reaches the worker pool
// or the caller of call(). CallError text goes out unchanged, as Args and fail() already put the
// command in it; other exceptions get the command in front.
template <typename Fn>
void answer_errors(const std::string& command, const Responder& reply, Fn&& fn) {
  try {
    fn();
  } catch (const CallError& e) {
    reply.reject(e.what());
  } catch (const std::exception& e) {
    reply.reject(command + ": " + e.what());
  } catch (...) {
    reply.reject(command + ": the call failed");
  }
}

}  // namespace

PageApi::PageApi(PageApiConfig config, PageApiContext context)
    : impl_(std::make_unique<Impl>(Impl{std::make_shared<CallEnv>(std::move(config), std::move(context)), {}})) {
  const std::vector<std::string>& offered = impl_->env->config.offered;
  for (const EarlyCall& early : impl_->env->config.early_calls) {
    const CallEntry* entry = page_api::find_call(early.command);
    // An early call must pass the same tests as one from the page and must have a worker handler;
    // otherwise it is skipped silently, and the page's own call gets the refusal.
    if (!entry || !entry->worker || std::find(offered.begin(), offered.end(), early.command) == offered.end()) continue;
    // Registered before the job is posted, so the run exists when the result arrives, and the
    // constructor finishes all add() calls before call() can use the list.
    const Responder reply = impl_->early.add(early.command, early.args, EarlyCalls::Clock::now());
    worker_pool().post([env = impl_->env, fn = entry->worker, early, reply] {
      // Args is built inside the guarded function, because its constructor throws on arguments
      // that are not an object.
      answer_errors(early.command, reply, [&] { reply.resolve(fn(Args(early.command, early.args), *env)); });
    });
  }
}

PageApi::~PageApi() = default;

void PageApi::end_early_calls() { impl_->early.end(); }

void PageApi::call(AppHandle& app, const std::string& command, const json& args, Responder reply) {
  const std::vector<std::string>& offered = impl_->env->config.offered;
  const CallEntry* entry = page_api::find_call(command);
  // An unknown command and one that exists but is not offered get the same refusal.
  if (!entry || std::find(offered.begin(), offered.end(), command) == offered.end()) {
    reply.reject(page_api::refusal_text(command));
    return;
  }
  if (entry->worker) {
    // Reached only after the allowlist check. When an early run takes the call over, that run
    // answers `reply` and no second job is posted.
    if (impl_->early.take(command, args, reply, EarlyCalls::Clock::now())) return;
    worker_pool().post([env = impl_->env, fn = entry->worker, command, args, reply] {
      answer_errors(command, reply, [&] { reply.resolve(fn(Args(command, args), *env)); });
    });
    return;
  }
  // A worker handler's return value is the answer, but a main-thread handler gets the responder
  // and answers through it. Only what it throws before returning is turned into a rejection here.
  answer_errors(command, reply, [&] { entry->main(Args(command, args), impl_->env, app, reply); });
}

bool PageApi::may_read(const std::string& path) const {
  namespace fs = std::filesystem;
  // Parent steps are refused before normalizing, which would fold "/a/link/../b" into "/a/b" and
  // hide that "link" may lead elsewhere.
  if (path.empty() || path.front() != '/' || page_api::has_parent_step(path)) return false;
  const auto resolved = page_api::resolve_links(fs::path(path).lexically_normal());
  // The scope is asked about the resolved path, not the one given; a path that cannot be resolved
  // is refused.
  return resolved && impl_->env->scope.allows(*resolved);
}

}  // namespace shell
