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
  out_.reset();
}

void PageOutbox::page_ready() {
  ready_ = true;
  // Held events were taken from the front before anything still waiting: they go first.
  for (auto held = held_.rbegin(); held != held_.rend(); ++held) items_.emplace_front(std::move(*held));
  held_.clear();
}

void PageOutbox::script_ran(uint64_t serial, Clock::time_point now) {
  if (out_ != serial) return;  // a slice of an earlier page load
  out_.reset();
  if (!out_since_) return;
  const auto took =
      std::max(std::chrono::duration_cast<std::chrono::microseconds>(now - *out_since_), std::chrono::microseconds(1));
  // Per-delivery cost from this slice; a slice that was not full says little about a full one,
  // so only a full one may let the count grow (at most doubling).
  const size_t fits =
      static_cast<size_t>(static_cast<double>(out_count_) * static_cast<double>(limits_.page_target.count()) /
                          static_cast<double>(took.count()));
  if (took > limits_.page_target) {
    slice_size_ = std::max(limits_.min_deliveries, std::min(fits, slice_size_));
  } else if (out_count_ == slice_size_) {
    slice_size_ = std::min({limits_.max_deliveries, slice_size_ * 2, std::max(fits, slice_size_)});
  }
}

bool PageOutbox::has_work() const {
  if (items_.empty()) return false;
  if (std::holds_alternative<MainTask>(items_.front()) || !ready_) return true;
  return !out_;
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
      if (out_) return;  // the page is still running the last slice
      std::vector<PageDelivery> slice;
      slice.reserve(std::min(slice_size_, items_.size()));
      while (!items_.empty() && slice.size() < slice_size_) {
        auto* delivery = std::get_if<PageDelivery>(&items_.front());
        if (!delivery) break;
        slice.push_back(std::move(*delivery));
        items_.pop_front();
      }
      out_count_ = slice.size();
      drop_answers_to_other_pages(slice, page_);
      if (!slice.empty()) {
        const uint64_t serial = next_serial_++;
        out_ = serial;
        out_since_.reset();
        send(std::move(slice), serial);
        // From here on it is the page's time (unless the slice was settled already).
        if (out_ == serial) out_since_ = now();
      }
    }
    if (now() - start >= limits_.turn_budget) return;
  }
}

}  // namespace shell
