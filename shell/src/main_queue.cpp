/*
 * Wakes the main thread only when a push finds the queue empty, since one take_all() collects
 * everything; the wake runs outside the lock, so it may itself use the queue.
 */
#include "main_queue.hpp"

namespace shell {

void MainQueue::push(MainItem item) {
  bool was_empty;
  {
    std::lock_guard lock(mutex_);
    was_empty = items_.empty();
    items_.push_back(std::move(item));
  }
  if (was_empty) wake_();
}

std::deque<MainItem> MainQueue::take_all() {
  std::lock_guard lock(mutex_);
  return std::exchange(items_, {});
}

}  // namespace shell
