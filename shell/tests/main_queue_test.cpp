/*
 * Checks the queue that carries page events and answers from worker threads to the main thread.
 * Pushing into an empty queue calls the wake function, further pushes do not, and take_all empties
 * the queue so that the next push wakes again. The second test drains it while four threads push.
 */
#include "main_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace {

using shell::MainItem;
using shell::MainQueue;
using shell::PageDelivery;

PageDelivery event(std::string name, int n) { return {PageDelivery::Kind::Event, 0, true, std::move(name), n}; }
PageDelivery answer(uint64_t id) { return {PageDelivery::Kind::Answer, id, true, "", nullptr}; }

TEST(MainQueue, WakesOnlyWhenItTurnsNonEmpty) {
  int wakes = 0;
  MainQueue queue([&] { ++wakes; });
  queue.push(event("a", 1));
  queue.push(event("a", 2));
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(queue.take_all().size(), 2u);
  EXPECT_TRUE(queue.take_all().empty());
  queue.push(answer(1));
  EXPECT_EQ(wakes, 2);
}

// Events and the answer that one thread issues arrive in issue order, whatever other threads
// push meanwhile; the main thread drains while they push, as it does in the program.
TEST(MainQueue, KeepsEachThreadsIssueOrderUnderContention) {
  constexpr int kThreads = 4, kEvents = 5000;
  // Atomic because the wake function can run on any of the pushing threads.
  std::atomic<bool> woken{false};
  MainQueue queue([&] { woken = true; });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEvents; ++i) queue.push(event("t" + std::to_string(t), i));
      queue.push(answer(static_cast<uint64_t>(t)));
    });
  }
  // The next number expected from each thread, keyed by its event name; a missing key starts at 0,
  // which is the first number sent.
  std::map<std::string, int> next;
  std::map<uint64_t, bool> answered;
  int seen = 0;
  auto consume = [&] {
    for (auto& item : queue.take_all()) {
      const auto& d = std::get<PageDelivery>(item);
      ++seen;
      if (d.kind == PageDelivery::Kind::Answer) {
        // The answer's id is the thread's number, so all 5000 events of that thread must have been
        // counted by now.
        EXPECT_EQ(next["t" + std::to_string(d.id)], kEvents) << "answer before its events";
        answered[d.id] = true;
      } else {
        EXPECT_EQ(d.payload.get<int>(), next[d.event]++);
      }
    }
  };
  while (seen < kThreads * (kEvents + 1)) consume();
  for (auto& t : threads) t.join();
  // The loop stops at 4 * 5001 = 20004 items; this last drain puts any surplus item through the
  // same checks.
  consume();
  EXPECT_EQ(answered.size(), static_cast<size_t>(kThreads));
  EXPECT_TRUE(woken);
}

}  // namespace
