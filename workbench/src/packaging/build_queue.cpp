/*
 * Feeds a mutex-guarded queue to a single worker thread, which the first accepted run call starts
 * and stop tells to finish.
 */
#include "packaging/build_queue.hpp"

#include <exception>
#include <iostream>

namespace quillo::packaging {

BuildQueue::~BuildQueue() {
  stop();
  // Must follow stop, since drain returns only once stopping_ is set.
  if (worker_.joinable()) worker_.join();
}

void BuildQueue::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  ready_.notify_all();
}

void BuildQueue::run(std::function<void()> body) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  queue_.push_back(std::move(body));
  if (!worker_.joinable()) worker_ = std::thread([this] { drain(); });
  ready_.notify_one();
}

void BuildQueue::drain() {
  for (;;) {
    std::function<void()> body;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Tested before the queue is read, so stopping wins over waiting work.
      if (stopping_) return;
      body = std::move(queue_.front());
      queue_.pop_front();
    }
    // The last resort: the bodies catch what their command throws and answer with it.
    try {
      // Runs with the mutex released, so run and stop do not block behind a long build.
      body();
    } catch (const std::exception& e) {
      std::cerr << "quillo: a build job failed: " << e.what() << "\n";
    } catch (...) {
      std::cerr << "quillo: a build job failed\n";
    }
  }
}

}  // namespace quillo::packaging
