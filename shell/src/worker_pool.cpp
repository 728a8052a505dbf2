/*
 * Posting threads and pool threads meet at one queue under a mutex: post() appends a job and wakes
 * one thread, and each thread's loop() takes jobs from the front and runs them with the lock
 * released.
 */
#include "worker_pool.hpp"

#include <algorithm>
#include <exception>
#include <iostream>

namespace shell {

WorkerPool::WorkerPool(std::size_t threads) {
  for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) threads_.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void WorkerPool::loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Nothing queued here means the pool is stopping. Testing the queue rather than stopping_
      // lets the jobs already posted run before the threads end.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    try {
      job();
    } catch (const std::exception& e) {
      std::cerr << "quillo: a background job failed: " << e.what() << "\n";
    } catch (...) {
      std::cerr << "quillo: a background job failed\n";
    }
  }
}

WorkerPool& worker_pool() {
  // Never destroyed: a job still running at exit must not meet a destroyed pool.
  static WorkerPool* pool = new WorkerPool(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8));
  return *pool;
}

}  // namespace shell
