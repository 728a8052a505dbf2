#include "worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>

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
