/*
 * Drives PageOutbox without a real page, thread or timer. Items go in through add(), run_turn()
 * passes slices to the Page recorder and runs tasks, and script_ran() plays the page's
 * acknowledgement of a slice by its serial. The recorder and the tasks write to one log, so a test
 * can compare the order of both. Time comes from FakeClock, which makes slice growth and turn
 * budgets exact. Events go out only after page_loading() and page_ready() have been called, in
 * that order.
 */
#include "page_outbox.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::chrono_literals;
using shell::MainItem;
using shell::PageDelivery;
using shell::PageOutbox;
using shell::SliceLimits;
using Clock = PageOutbox::Clock;

// A timeline of what the page and the main thread saw: "s:e1 e2 a7" for a slice sent,
// "t1" for a task run.
struct Page {
  std::vector<std::string> log;
  // The outbox gives each slice a serial; tests hand it back through script_ran() to acknowledge
  // that slice.
  std::vector<uint64_t> serials;
  std::vector<size_t> sizes;

  // The callback holds `this`, so the Page must stay in place for as long as the callback is used.
  PageOutbox::Send sender() {
    return [this](std::vector<PageDelivery> slice, uint64_t serial) {
      std::string text = "s:";
      for (const auto& d : slice) {
        // "s:" is two characters long, so the first item gets no space before it.
        if (text.size() > 2) text += ' ';
        text += d.kind == PageDelivery::Kind::Event ? "e" + d.payload.dump() : "a" + std::to_string(d.id);
      }
      log.push_back(text);
      serials.push_back(serial);
      sizes.push_back(slice.size());
    };
  }
};

// A clock that moves on by `step` each time it is read.
struct FakeClock {
  Clock::time_point at{};
  // With a step of zero, time stands still unless a test moves `at` itself.
  Clock::duration step = 0us;
  std::function<Clock::time_point()> reader() {
    // The clock moves before it is read: with a step of 1 ms the first reading is 1 ms, not 0.
    return [this] { return at += step; };
  }
};

MainItem event(int n) { return PageDelivery{PageDelivery::Kind::Event, 0, true, "e", n, 0}; }
MainItem answer(uint64_t id, uint64_t page = 1) {
  return PageDelivery{PageDelivery::Kind::Answer, id, true, "", nullptr, page};
}
MainItem task(std::vector<std::string>& log, int n) {
  // The log is held by reference and must outlive the outbox's queue.
  return shell::MainTask([&log, n] { log.push_back("t" + std::to_string(n)); });
}

SliceLimits fixed(size_t count) {
  SliceLimits limits;
  // Equal bounds switch off growing and shrinking, and an hour's budget keeps time from ending a
  // turn, so only the item order and the count shape the slices.
  limits.min_deliveries = limits.max_deliveries = count;
  limits.turn_budget = 1h;
  return limits;
}

// A ready page that answers every slice at once, until nothing is left.
void run_to_end(PageOutbox& outbox, Page& page, FakeClock& clock) {
  // The cap on turns makes a stuck outbox fail the comparison instead of hanging the test.
  for (int turns = 0; outbox.has_work() && turns < 10000; ++turns) {
    outbox.run_turn(page.sender(), clock.reader());
    // A turn may have run only tasks, so there may be no serial yet, or the last one is given
    // again.
    if (!page.serials.empty()) outbox.script_ran(page.serials.back(), clock.at);
  }
}

TEST(PageOutbox, KeepsTheFifoOrderInBoundedSlices) {
  struct Case {
    const char* name;
    size_t slice;
    std::vector<std::string> expected;
  };
  // With slices of two, "e1 e2" and "e3 a5" fill the run before t1. A task ends a slice early: e4
  // goes out alone because t2 is behind it, though a6 would have fitted.
  const Case cases[] = {
      {"slices of two; a task waits for the deliveries before it, not for the page",
       2,
       {"s:e1 e2", "s:e3 a5", "t1", "s:e4", "t2", "s:a6"}},
      {"slices larger than a run end at the task", 10, {"s:e1 e2 e3 a5", "t1", "s:e4", "t2", "s:a6"}},
      {"one at a time", 1, {"s:e1", "s:e2", "s:e3", "s:a5", "t1", "s:e4", "t2", "s:a6"}},
  };
  for (const auto& c : cases) {
    PageOutbox outbox(fixed(c.slice));
    Page page;
    FakeClock clock;
    // Load 1 matches the default page of answer(); under another number the answers would be
    // dropped.
    outbox.page_loading(1);
    outbox.page_ready();
    std::deque<MainItem> items;
    for (int n : {1, 2, 3}) items.push_back(event(n));
    items.push_back(answer(5));
    items.push_back(task(page.log, 1));
    items.push_back(event(4));
    items.push_back(task(page.log, 2));
    items.push_back(answer(6));
    outbox.add(std::move(items));
    run_to_end(outbox, page, clock);
    EXPECT_EQ(page.log, c.expected) << c.name;
  }
}

// What a build step looks like from here: many lines, then the command's answer; the page must
// have every line, in order, before the answer, and no slice may be over the bound.
TEST(PageOutbox, DeliversEveryLineBeforeTheAnswerWithinTheBound) {
  SliceLimits limits;
  limits.min_deliveries = 16;
  limits.max_deliveries = 256;
  PageOutbox outbox(limits);
  Page page;
  FakeClock clock;
  outbox.page_loading(1);
  outbox.page_ready();
  constexpr int kLines = 20000;
  std::deque<MainItem> items;
  for (int n = 0; n < kLines; ++n) items.push_back(event(n));
  items.push_back(answer(9));
  // Added in parts, as the reader threads push while the main thread drains.
  std::deque<MainItem> rest(std::make_move_iterator(items.begin() + 7000), std::make_move_iterator(items.end()));
  // The items from 7000 on have been moved into `rest`; cut off the empty shells before adding the
  // first part. The answer is in `rest`, behind the last line.
  items.resize(7000);
  outbox.add(std::move(items));
  outbox.run_turn(page.sender(), clock.reader());
  outbox.script_ran(page.serials.back(), clock.at);
  outbox.add(std::move(rest));
  run_to_end(outbox, page, clock);

  int next = 0;
  bool answered = false;
  for (const auto& slice : page.log) {
    // Starts after "s:". For the last item find() gives npos, which min() turns into the text's
    // length; `at` then passes the end and the loop stops.
    for (size_t at = 2; at < slice.size();) {
      const size_t end = std::min(slice.find(' ', at), slice.size());
      const std::string item = slice.substr(at, end - at);
      at = end + 1;
      if (item[0] == 'a') {
        // `next` counts the lines seen so far, so it equals kLines only when no line is still to
        // come.
        EXPECT_EQ(next, kLines) << "the answer came before its lines";
        answered = true;
      } else {
        ASSERT_EQ(item, "e" + std::to_string(next)) << "a line out of order";
        ++next;
      }
    }
  }
  EXPECT_TRUE(answered);
  for (size_t size : page.sizes) EXPECT_LE(size, limits.max_deliveries);
  EXPECT_EQ(page.sizes.front(), limits.min_deliveries) << "starts small";
  // The clock stands still, so the page seems to answer at once and the size can double from 16
  // through 32, 64 and 128 to 256.
  EXPECT_EQ(*std::max_element(page.sizes.begin(), page.sizes.end()), limits.max_deliveries)
      << "grows while the page keeps up";
}

TEST(PageOutbox, KeepsAtMostTwoSlicesOut) {
  PageOutbox outbox(fixed(2));
  Page page;
  FakeClock clock;
  outbox.page_loading(1);
  outbox.page_ready();
  std::deque<MainItem> items;
  for (int n : {1, 2, 3, 4, 5, 6}) items.push_back(event(n));
  outbox.add(std::move(items));
  outbox.run_turn(page.sender(), clock.reader());
  // Two slices are out and unacknowledged. e5 and e6 are still queued, but has_work() is false
  // because a turn could do nothing with them now; the next turn confirms that by sending nothing.
  EXPECT_FALSE(outbox.has_work()) << "waits for the page";
  outbox.run_turn(page.sender(), clock.reader());
  EXPECT_EQ(page.log, (std::vector<std::string>{"s:e1 e2", "s:e3 e4"}));
  // One past the newest serial belongs to no slice that was sent, so it must not free a place.
  outbox.script_ran(page.serials.back() + 1, clock.at);
  EXPECT_FALSE(outbox.has_work()) << "another slice's acknowledgement does not count";
  // Acknowledging the older slice frees one place, enough for "e5 e6".
  outbox.script_ran(page.serials.front(), clock.at);
  ASSERT_TRUE(outbox.has_work());
  outbox.run_turn(page.sender(), clock.reader());
  EXPECT_EQ(page.log, (std::vector<std::string>{"s:e1 e2", "s:e3 e4", "s:e5 e6"}));
}

TEST(PageOutbox, SlicesShrinkWhenThePageIsSlowAndGrowWhenItKeepsUp) {
  SliceLimits limits;
  limits.min_deliveries = 100;
  limits.max_deliveries = 1600;
  limits.page_target = 8ms;
  limits.turn_budget = 1h;
  PageOutbox outbox(limits);
  Page page;
  FakeClock clock;
  outbox.page_loading(1);
  outbox.page_ready();
  std::deque<MainItem> items;
  // Far more events than the rounds use up, so the queue's end never cuts a slice short.
  for (int n = 0; n < 100000; ++n) items.push_back(event(n));
  outbox.add(std::move(items));
  // The page takes `per_line` for each delivery of a slice.
  auto round = [&](Clock::duration per_line) {
    outbox.run_turn(page.sender(), clock.reader());
    // The time between sending and acknowledging is what the outbox can measure. 1600 deliveries
    // at 20 us take 32 ms, four times the 8 ms target, so the next size is 1600 / 4 = 400. At 1000
    // us only 8 would fit, and the floor of 100 applies.
    clock.at += per_line * static_cast<int>(page.sizes.back());
    outbox.script_ran(page.serials.back(), clock.at);
    return outbox.slice_size();
  };
  EXPECT_EQ(round(1us), 200u) << "fast: doubles";
  EXPECT_EQ(round(1us), 400u);
  EXPECT_EQ(round(1us), 800u);
  EXPECT_EQ(round(1us), 1600u);
  EXPECT_EQ(round(1us), 1600u) << "never over the bound";
  EXPECT_EQ(round(20us), 400u) << "slow: as many as fit the target";
  EXPECT_EQ(round(1000us), 100u) << "never under the floor";
}

TEST(PageOutbox, StopsATurnAtItsTimeBudget) {
  SliceLimits limits = fixed(100);
  limits.turn_budget = 5ms;
  PageOutbox outbox(limits);
  Page page;
  FakeClock clock;
  // Each reading costs 1 ms, so the 5 ms budget is used up after five tasks; t6 to t10 wait for
  // the next turn. No page is opened, which shows that tasks do not need one.
  clock.step = 1ms;
  std::deque<MainItem> items;
  for (int n = 1; n <= 10; ++n) items.push_back(task(page.log, n));
  outbox.add(std::move(items));
  outbox.run_turn(page.sender(), clock.reader());
  EXPECT_EQ(page.log.size(), 5u);
  EXPECT_TRUE(outbox.has_work());
  outbox.run_turn(page.sender(), clock.reader());
  EXPECT_EQ(page.log.size(), 10u);
  EXPECT_FALSE(outbox.has_work());
}

// Each case brings the page to a state, then its bridge announces itself and the same three
// items follow: an event and answers to calls of load 1 and of load 2.
TEST(PageOutbox, HoldsEventsForALoadingPageAndDropsAnswersToOtherLoads) {
  struct Case {
    const char* name;
    std::function<void(PageOutbox&, Page&, FakeClock&)> before;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"events wait for the bridge, answers before it are dropped, tasks run meanwhile",
       [](PageOutbox& o, Page& p, FakeClock& clock) {
         // The bridge is not ready, so e1 and e2 are held, a7 is dropped and t1 runs. Once ready,
         // the held events lead the slice, and a4 is dropped because load 1 is current.
         o.page_loading(1);
         std::deque<MainItem> items;
         items.push_back(event(1));
         items.push_back(answer(7, 1));
         items.push_back(task(p.log, 1));
         items.push_back(event(2));
         o.add(std::move(items));
         o.run_turn(p.sender(), clock.reader());
       },
       {"t1", "s:e1 e2 e9 a3"}},
      {"held events go before what waits behind them",
       [](PageOutbox& o, Page& p, FakeClock& clock) {
         // The turn moves e1 to the held events while e2 is still in the queue when the bridge is
         // ready; e1 must still come first.
         o.page_loading(1);
         std::deque<MainItem> items;
         items.push_back(event(1));
         o.add(std::move(items));
         o.run_turn(p.sender(), clock.reader());
         std::deque<MainItem> more;
         more.push_back(event(2));
         o.add(std::move(more));
       },
       {"s:e1 e2 e9 a3"}},
      {"answers to calls of an earlier load are dropped, events of any time kept",
       [](PageOutbox& o, Page&, FakeClock&) { o.page_loading(2); },
       {"s:e9 a4"}},
      {"a reload while a slice is out: the new page does not wait for it",
       [](PageOutbox& o, Page& p, FakeClock& clock) {
         // e1 goes to load 1 and is never acknowledged before load 2 begins. It must neither block
         // the new page nor be sent again.
         o.page_loading(1);
         o.page_ready();
         std::deque<MainItem> items;
         items.push_back(event(1));
         o.add(std::move(items));
         o.run_turn(p.sender(), clock.reader());
         o.page_loading(2);
       },
       {"s:e1", "s:e9 a4"}},
  };
  for (const auto& c : cases) {
    // Ten is more than a case has in one run, so only a task or a reload can split the slices.
    PageOutbox outbox(fixed(10));
    Page page;
    FakeClock clock;
    c.before(outbox, page, clock);
    outbox.page_ready();
    std::deque<MainItem> after;
    after.push_back(event(9));
    // One of these two answers belongs to the wrong load in each case, whichever load is current.
    after.push_back(answer(3, 1));
    after.push_back(answer(4, 2));
    outbox.add(std::move(after));
    run_to_end(outbox, page, clock);
    EXPECT_EQ(page.log, c.expected) << c.name;
    // Held events must have been sent, not merely left aside, by the time the work is done.
    EXPECT_EQ(outbox.held_events(), 0u) << c.name;
  }
}

}  // namespace
