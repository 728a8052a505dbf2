#pragma once
// The process of the running build step, behind one mutex; empty when no step runs.
#include <sys/types.h>

#include <mutex>
#include <optional>

namespace quillo::packaging {

class BuildAbort {
 public:
  void set(std::optional<pid_t> pid) {
    std::lock_guard lock(mutex_);
    pid_ = pid;
  }
  std::optional<pid_t> get() const {
    std::lock_guard lock(mutex_);
    return pid_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<pid_t> pid_;
};

}  // namespace quillo::packaging
