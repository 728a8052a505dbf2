#pragma once
// A fixed pool of threads for work the main thread must not wait on (page-API calls).
// Jobs run in submission order as threads free up. A job answers its own failures; one that
// throws anyway is logged and its thread goes on.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace shell {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  // Finishes the queued jobs, then joins.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> job);

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The shell's shared pool (2 to 8 threads), created on first use and alive until the process
// ends: the process ends right after the event loop, without waiting for running jobs.
WorkerPool& worker_pool();

}  // namespace shell
