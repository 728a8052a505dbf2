#pragma once
// The process group of the build step that runs now (behind one mutex; empty when no step runs),
// shared by the step runner and abort_build.
#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace quillo::packaging {

class BuildAbort {
 public:
  BuildAbort() = default;
  BuildAbort(const BuildAbort&) = delete;
  BuildAbort& operator=(const BuildAbort&) = delete;

  // The runner stores the step's process group (its leader's pid) once the step has started and
  // clears it once the step is over.
  void set(std::optional<pid_t> group);
  std::optional<pid_t> get() const;

  // abort_build: copies the recorded group under the lock and runs `kill` on it after releasing
  // the lock. False, and `kill` is not run, when no step is recorded.
  bool kill_running(const std::function<void(pid_t group)>& kill);

  // The runner, once the step is over and before it reaps the step's leader: clears the id and
  // waits until no kill still uses it (the unreaped leader keeps the group id from being handed
  // to another process until then). Answers whether a kill reached this step.
  bool clear_after_kills();

 private:
  mutable std::mutex mutex_;
  std::condition_variable kills_done_;
  std::optional<pid_t> group_;
  int kills_in_progress_ = 0;
  bool killed_ = false;
};

}  // namespace quillo::packaging
