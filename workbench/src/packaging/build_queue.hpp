#pragma once
// The build thread: runs build bodies one at a time, each after every body queued before it has
// returned, so a second build starts only when the first has answered.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace quillo::packaging {

class BuildQueue {
 public:
  BuildQueue() = default;
  // Drops the bodies that have not started and waits for the running one.
  ~BuildQueue();
  BuildQueue(const BuildQueue&) = delete;
  BuildQueue& operator=(const BuildQueue&) = delete;

  // A body answers its own command; one that throws anyway is logged and the thread goes on.
  void run(std::function<void()> body);
  // Drops the bodies that have not started; later ones are ignored.
  void stop();

 private:
  void drain();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace quillo::packaging
