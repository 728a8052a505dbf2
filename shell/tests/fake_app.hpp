#pragma once
// The one fake of the running program for the native tests: an AppHandle that records, in one
// ordered log, every event and every answer as the page would receive them through the shell's
// FIFO, runs main-thread tasks at once and counts how often the window was brought forward.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "shell/app_handle.hpp"
#include "shell/responder.hpp"

namespace testing_support {

struct Entry {
  enum Kind { Event, Resolved, Rejected } kind;
  int call = -1;  // which Responder answered (Resolved/Rejected)
  shell::json payload;
  std::string event = {};  // the event's name (Event)
  std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();

  // Members of a `build_progress` payload.
  std::string phase() const { return member("phase"); }
  std::string stream() const { return member("stream"); }
  std::string line() const { return member("line"); }

 private:
  std::string member(const char* key) const {
    return kind == Event && payload.is_object() ? payload.value(key, "") : std::string();
  }
};

class FakeApp : public shell::AppHandle {
 public:
  void emit(const std::string& event, const shell::json& payload) override {
    std::lock_guard lock(mutex_);
    log_.push_back({Entry::Event, -1, payload, event});
    changed_.notify_all();
  }
  void post_to_main(std::function<void()> task) override { task(); }
  void present_main_window() override {
    std::lock_guard lock(mutex_);
    ++presented_;
  }

  // A responder whose answer lands in the log, tagged with `call`.
  shell::Responder responder(int call = 0) {
    return shell::Responder([this, call](bool ok, shell::json value) {
      std::lock_guard lock(mutex_);
      log_.push_back({ok ? Entry::Resolved : Entry::Rejected, call, std::move(value)});
      ++answers_;
      changed_.notify_all();
    });
  }

  // Waits (bounded, so a broken job fails the test instead of hanging it) for `n` answers.
  bool wait_answers(int n, std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return answers_ >= n; });
  }

  // Waits (bounded) until `n` events arrived; answers the events there are then.
  std::vector<Entry> wait_events(std::size_t n, std::chrono::seconds limit = std::chrono::seconds(10)) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, limit, [&] { return count_events() >= n; });
    }
    return events();
  }

  // Waits for an event whose line is `line`.
  bool wait_line(const std::string& line, std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      for (const auto& e : log_)
        if (e.kind == Entry::Event && e.line() == line) return true;
      return false;
    });
  }

  std::vector<Entry> log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  std::vector<Entry> events() const {
    std::vector<Entry> out;
    for (auto& e : log())
      if (e.kind == Entry::Event) out.push_back(e);
    return out;
  }
  // The first answer in the log.
  Entry answer() const {
    for (auto& e : log())
      if (e.kind != Entry::Event) return e;
    return {Entry::Event, -1, nullptr};
  }
  int presented() const {
    std::lock_guard lock(mutex_);
    return presented_;
  }

 private:
  std::size_t count_events() const {
    std::size_t n = 0;
    for (const auto& e : log_) n += e.kind == Entry::Event;
    return n;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Entry> log_;
  int answers_ = 0;
  int presented_ = 0;
};

}  // namespace testing_support
