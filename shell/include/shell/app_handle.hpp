#pragma once
// What native code may do with the running program, from any thread.
#include <functional>
#include <string>

#include "shell/json.hpp"

namespace shell {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // Sends a native-to-page event to window "main". Thread-safe; queued behind every answer and
  // event issued before it. Failures (no window, page gone) are ignored.
  virtual void emit(const std::string& event, const json& payload) = 0;

  // Runs `task` on the main thread, in FIFO order with answers and events.
  virtual void post_to_main(std::function<void()> task) = 0;

  // Main thread only: un-minimises window "main" and brings it to the front.
  virtual void present_main_window() = 0;
};

}  // namespace shell
