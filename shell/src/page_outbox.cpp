#include "page_outbox.hpp"

#include <algorithm>

#include "page_delivery.hpp"

namespace shell {

PageOutbox::PageOutbox(SliceLimits limits) : limits_(limits), slice_size_(limits.min_deliveries) {}

void PageOutbox::add(std::deque<MainItem> items) {
  if (items_.empty()) {
    items_ = std::move(items);
    return;
  }
  for (auto& item : items) items_.push_back(std::move(item));
}

void PageOutbox::page_loading(uint64_t page) {
  page_ = page;
  ready_ = false;
  out_.clear();
  last_ran_.reset();
}

void PageOutbox::page_ready() {
  ready_ = true;
  // Held events were taken from the front before anything still waiting: they go first.
  for (auto held = held_.rbegin(); held != held_.rend(); ++held) items_.emplace_front(std::move(*held));
  held_.clear();
}

void PageOutbox::script_ran(uint64_t serial, Clock::time_point now) {
  // The page runs slices in the order they were sent; one it has run settles those before it.
  const auto ran = std::find_if(out_.begin(), out_.end(), [serial](const Out& out) { return out.serial == serial; });
  if (ran == out_.end()) return;  // a slice of an earlier page load
  const Out done = *ran;
  out_.erase(out_.begin(), ran + 1);
  const std::optional<Clock::time_point> began = done.sent && last_ran_ ? std::max(*done.sent, *last_ran_) : done.sent;
  last_ran_ = now;
  if (!began) return;
  const auto took =
      std::max(std::chrono::duration_cast<std::chrono::microseconds>(now - *began), std::chrono::microseconds(1));
  // Per-delivery cost from this slice; a slice that was not full says little about a full one,
  // so only a full one may let the count grow (at most doubling).
  const size_t fits =
      static_cast<size_t>(static_cast<double>(done.count) * static_cast<double>(limits_.page_target.count()) /
                          static_cast<double>(took.count()));
  if (took > limits_.page_target) {
    slice_size_ = std::max(limits_.min_deliveries, std::min(fits, slice_size_));
  } else if (done.count == slice_size_) {
    slice_size_ = std::min({limits_.max_deliveries, slice_size_ * 2, std::max(fits, slice_size_)});
  }
}

bool PageOutbox::has_work() const {
  if (items_.empty()) return false;
  if (std::holds_alternative<MainTask>(items_.front()) || !ready_) return true;
  return out_.size() < limits_.in_flight;
}

void PageOutbox::run_turn(const Send& send, const std::function<Clock::time_point()>& now) {
  const Clock::time_point start = now();
  while (!items_.empty()) {
    if (auto* task = std::get_if<MainTask>(&items_.front())) {
      MainTask run = std::move(*task);
      items_.pop_front();
      run();
    } else if (!ready_) {
      auto& delivery = std::get<PageDelivery>(items_.front());
      if (delivery.kind == PageDelivery::Kind::Event) held_.push_back(std::move(delivery));
      items_.pop_front();
    } else {
      if (out_.size() >= limits_.in_flight) return;  // the page has enough to run
      std::vector<PageDelivery> slice;
      slice.reserve(std::min(slice_size_, items_.size()));
      while (!items_.empty() && slice.size() < slice_size_) {
        auto* delivery = std::get_if<PageDelivery>(&items_.front());
        if (!delivery) break;
        slice.push_back(std::move(*delivery));
        items_.pop_front();
      }
      const size_t count = slice.size();
      drop_answers_to_other_pages(slice, page_);
      if (!slice.empty()) {
        const uint64_t serial = next_serial_++;
        out_.push_back({serial, count, std::nullopt});
        send(std::move(slice), serial);
        // From here on it is the page's time (unless the slice was settled already).
        if (!out_.empty() && out_.back().serial == serial) out_.back().sent = now();
      }
    }
    if (now() - start >= limits_.turn_budget) return;
  }
}

}  // namespace shell
