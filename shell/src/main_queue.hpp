#pragma once
// The one FIFO between every thread and the main thread: answers, events and posted tasks are
// pushed from anywhere and taken in push order by the main thread. Because answers and events
// share it, they reach the page in the order they were issued.
#include <deque>
#include <functional>
#include <mutex>
#include <variant>

#include "bridge_protocol.hpp"

namespace shell {

using MainTask = std::function<void()>;
using MainItem = std::variant<MainTask, PageDelivery>;

class MainQueue {
 public:
  // `wake` is called on the pushing thread whenever the queue turns non-empty; it must make the
  // main thread call take_all() soon (and be safe to call from any thread).
  explicit MainQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

  void push(MainItem item);

  // Main thread: everything pushed so far, oldest first.
  std::deque<MainItem> take_all();

 private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::deque<MainItem> items_;
};

}  // namespace shell
