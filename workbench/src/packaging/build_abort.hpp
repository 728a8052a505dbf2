#pragma once
// The shared state of the build commands: the process group of the step that runs now (behind
// one mutex; empty when no step runs), and the queue that runs build bodies one at a time.
#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace quillo::packaging {

class BuildAbort {
 public:
  BuildAbort() = default;
  // Ends the running step's process tree, drops builds that have not started, and waits for the
  // build thread.
  ~BuildAbort();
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

  // Runs `body` on the build thread after every body queued before it has returned.
  void run_build(std::function<void()> body);

 private:
  void drain();

  mutable std::mutex mutex_;
  std::condition_variable kills_done_;
  std::optional<pid_t> group_;
  int kills_in_progress_ = 0;
  bool killed_ = false;

  std::mutex queue_mutex_;
  std::condition_variable queue_ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace quillo::packaging
