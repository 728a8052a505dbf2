/*
 * Checks that destroying a shell::WorkerPool first runs the jobs still queued, and that an
 * exception from a job doesn't end its thread.
 */
#include "worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

TEST(WorkerPool, RunsEveryJobBeforeItIsDestroyed) {
  std::atomic<int> done{0};
  {
    shell::WorkerPool pool(3);
    for (int i = 0; i < 1000; ++i) pool.post([&] { ++done; });
  }
  EXPECT_EQ(done, 1000);
}

}  // namespace

namespace {

TEST(WorkerPool, AJobThatThrowsLeavesItsThreadRunning) {
  std::atomic<int> done{0};
  {
    // With one thread, the last job has to follow both throws, the second not a std::exception.
    shell::WorkerPool pool(1);
    pool.post([] { throw std::runtime_error("broken job"); });
    pool.post([] { throw 42; });
    pool.post([&] { ++done; });
  }
  EXPECT_EQ(done, 1);
}

}  // namespace
