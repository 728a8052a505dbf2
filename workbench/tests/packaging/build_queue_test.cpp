// The build thread: one body at a time, in order, and alive after a body that throws.
#include "packaging/build_queue.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <vector>

namespace quillo::packaging {
namespace {

TEST(BuildQueue, RunsBodiesInOrderAndGoesOnAfterOneThrows) {
  std::vector<int> ran;  // only the build thread touches it until `done` is set
  std::promise<void> done;
  BuildQueue queue;
  queue.run([&] { ran.push_back(1); });
  queue.run([] { throw std::runtime_error("broken build body"); });
  queue.run([] { throw 7; });
  queue.run([&] {
    ran.push_back(2);
    done.set_value();
  });
  done.get_future().wait();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace quillo::packaging
