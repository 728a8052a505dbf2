#pragma once
// The main thread's end of the one FIFO: what it takes from the MainQueue waits here and leaves
// in order, tasks run where they stand, answers and events go to the page in slices.
//
// A slice is one delivery script. It is bounded by count (the page runs a whole script as one
// task, and a flood of build output must not block it for long), and at most two are out at a
// time: the next goes when the page has run one, so the page always has the next slice at hand
// but queued scripts cannot pile up in the web process and run back to back there. The count
// adapts to how long the page takes to run a slice, so a costly listener gets smaller ones. Each
// main-loop turn also stops after a time budget, so the window keeps drawing and answering
// input while a backlog drains.
//
// While a page loads (its bridge has not announced itself) its events are held and go first once
// it is ready; answers then, and answers to calls of an earlier load, are dropped
// (page_delivery.hpp).
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "bridge_protocol.hpp"
#include "main_queue.hpp"

namespace shell {

struct SliceLimits {
  size_t min_deliveries = 256;
  size_t max_deliveries = 4096;
  size_t in_flight = 2;
  // The page's time to run one slice that the count aims at.
  std::chrono::microseconds page_target{8000};
  // Main-thread time per turn, tasks and building the slice's script included.
  std::chrono::microseconds turn_budget{8000};
};

class PageOutbox {
 public:
  using Clock = std::chrono::steady_clock;
  // Sends one slice to the page; `serial` comes back to script_ran() once the page has run it.
  using Send = std::function<void(std::vector<PageDelivery> slice, uint64_t serial)>;

  explicit PageOutbox(SliceLimits limits = {});

  // Items taken from the MainQueue, oldest first.
  void add(std::deque<MainItem> items);

  // A page load committed, as `page` (also after the web process ended): its bridge is not
  // there yet, and the slice the old page was running will never be acknowledged.
  void page_loading(uint64_t page);
  // The page's bridge has announced itself: the events held for it go first.
  void page_ready();
  // The page has run the slice `serial` (or it failed to run; either way it is done).
  void script_ran(uint64_t serial, Clock::time_point now);

  // Runs one main-loop turn. `now` is asked between items.
  void run_turn(const Send& send, const std::function<Clock::time_point()>& now);
  // Whether a turn now would do something (else wait for add, page_ready or script_ran).
  bool has_work() const;

  // The count the next slice may have.
  size_t slice_size() const { return slice_size_; }
  size_t held_events() const { return held_.size(); }

 private:
  SliceLimits limits_;
  std::deque<MainItem> items_;
  std::deque<PageDelivery> held_;
  uint64_t page_ = 0;
  bool ready_ = false;
  uint64_t next_serial_ = 1;
  struct Out {
    uint64_t serial;
    size_t count;  // how many deliveries it was taken with
    std::optional<Clock::time_point> sent;
  };
  std::deque<Out> out_;  // the slices the page has not run yet, oldest first
  // When the page last finished a slice: a slice that waited behind another started then.
  std::optional<Clock::time_point> last_ran_;
  size_t slice_size_;
};

}  // namespace shell
