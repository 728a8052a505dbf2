#include "packaging/build_abort.hpp"

#include "packaging/step_runner.hpp"

namespace quillo::packaging {

BuildAbort::~BuildAbort() {
  {
    std::lock_guard lock(queue_mutex_);
    stopping_ = true;
    queue_.clear();
  }
  queue_ready_.notify_all();
  kill_running(kill_process_tree);
  if (worker_.joinable()) worker_.join();
}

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
  group_.reset();
  kills_done_.wait(lock, [&] { return kills_in_progress_ == 0; });
  const bool killed = killed_;
  killed_ = false;
  return killed;
}

void BuildAbort::run_build(std::function<void()> body) {
  std::lock_guard lock(queue_mutex_);
  if (stopping_) return;
  queue_.push_back(std::move(body));
  if (!worker_.joinable()) worker_ = std::thread([this] { drain(); });
  queue_ready_.notify_one();
}

void BuildAbort::drain() {
  for (;;) {
    std::function<void()> body;
    {
      std::unique_lock lock(queue_mutex_);
      queue_ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      body = std::move(queue_.front());
      queue_.pop_front();
    }
    body();
  }
}

}  // namespace quillo::packaging
