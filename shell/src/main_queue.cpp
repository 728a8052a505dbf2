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

void run_in_order(std::deque<MainItem> items, const std::function<void(std::vector<PageDelivery>)>& deliver) {
  std::vector<PageDelivery> batch;
  for (auto& item : items) {
    if (auto* delivery = std::get_if<PageDelivery>(&item)) {
      batch.push_back(std::move(*delivery));
      continue;
    }
    if (!batch.empty()) deliver(std::exchange(batch, {}));
    std::get<MainTask>(item)();
  }
  if (!batch.empty()) deliver(std::move(batch));
}

}  // namespace shell
