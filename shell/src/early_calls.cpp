/*
 * Matches the results of calls started early with the page's own calls. add() records a run and
 * returns the responder that completes it; take() hands a run to one page call, whichever of the
 * two comes first. Each run's mutex guards that meeting, but the list of runs has no lock, so
 * every add() must come before other threads use the object.
 */
#include "early_calls.hpp"

#include <mutex>
#include <optional>
#include <utility>

namespace shell {

// Shared by the list and the responder's callback, so a late result still has somewhere to go. At
// most one of `result` and `waiting` is set.
struct EarlyCalls::Run {
  std::string command;
  json args;
  Clock::time_point started;
  std::mutex mutex;
  bool taken = false;
  std::optional<std::pair<bool, json>> result;
  std::optional<Responder> waiting;
};

namespace {

// Equal JSON values, whatever the order of their objects' keys: the shell's JSON keeps the
// order, and compares by it; the plain kind's objects are sorted maps.
bool same_value(const json& a, const json& b) { return nlohmann::json(a) == nlohmann::json(b); }

void answer(const Responder& reply, bool ok, json value) {
  if (ok) {
    reply.resolve(std::move(value));
  } else {
    // Rejections carry text, so an error value that is not a string is sent as its JSON.
    reply.reject(value.is_string() ? value.get<std::string>() : value.dump());
  }
}

}  // namespace

Responder EarlyCalls::add(std::string command, json args, Clock::time_point started) {
  auto run = std::make_shared<Run>();
  run->command = std::move(command);
  run->args = std::move(args);
  run->started = started;
  runs_.push_back(run);
  return Responder([run](bool ok, json value) {
    std::optional<Responder> reply;
    {
      const std::lock_guard lock(run->mutex);
      if (run->waiting) {
        reply = std::move(run->waiting);
        run->waiting.reset();
      } else if (!run->taken) {
        // No page call is waiting: the result is kept for take(). If the run was taken as stale or
        // ended, it is dropped.
        run->result.emplace(ok, std::move(value));
      }
    }
    // Answered after the lock is released, so the responder's code never runs under the run's
    // mutex. `value` is still intact, as it is moved above only when there is no `reply`.
    if (reply) answer(*reply, ok, std::move(value));
  });
}

bool EarlyCalls::take(const std::string& command, const json& args, const Responder& reply, Clock::time_point now) {
  for (const auto& run : runs_) {
    std::optional<std::pair<bool, json>> result;
    {
      const std::lock_guard lock(run->mutex);
      if (run->taken) continue;
      // The age counts from the start of the call, not from its result, so a call still running
      // after 10 seconds is passed over too.
      if (now - run->started > kFresh) {
        run->taken = true;
        run->result.reset();
        continue;
      }
      if (run->command != command || !same_value(run->args, args)) continue;
      // A run serves one page call; a second equal call needs another run or gets false and does
      // its own work.
      run->taken = true;
      if (run->result) {
        result = std::move(run->result);
        run->result.reset();
      } else {
        run->waiting = reply;
      }
    }
    if (result) answer(reply, result->first, std::move(result->second));
    return true;
  }
  return false;
}

void EarlyCalls::end() {
  for (const auto& run : runs_) {
    const std::lock_guard lock(run->mutex);
    // `waiting` is left alone: a page call that already took a run still gets its answer.
    run->taken = true;
    run->result.reset();
  }
}

}  // namespace shell
