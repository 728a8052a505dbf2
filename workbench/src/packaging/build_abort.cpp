/*
 * Lets one thread kill the process group that another thread is running, with a count of
 * unfinished kills that keeps the group id in use until the last one returns.
 */
#include "packaging/build_abort.hpp"

namespace quillo::packaging {

void BuildAbort::set(std::optional<pid_t> group) {
  std::lock_guard lock(mutex_);
  group_ = group;
  killed_ = false;
}

std::optional<pid_t> BuildAbort::get() const {
  std::lock_guard lock(mutex_);
  return group_;
}

bool BuildAbort::kill_running(const std::function<void(pid_t)>& kill) {
  pid_t group;
  {
    std::lock_guard lock(mutex_);
    if (!group_) return false;
    group = *group_;
    killed_ = true;
    ++kills_in_progress_;
  }
  kill(group);
  {
    std::lock_guard lock(mutex_);
    --kills_in_progress_;
  }
  kills_done_.notify_all();
  return true;
}

bool BuildAbort::clear_after_kills() {
  std::unique_lock lock(mutex_);
  // Reset before waiting, because the wait releases the mutex: a kill_running that arrives
  // meanwhile finds no group and adds no further kill.
  group_.reset();
  kills_done_.wait(lock, [&] { return kills_in_progress_ == 0; });
  const bool killed = killed_;
  killed_ = false;
  return killed;
}

}  // namespace quillo::packaging
