#pragma once
// Window "main" with its web view, the `quillo` scheme, the page bridge and the main-thread
// FIFO. No GTK types here: run() and the tests see a plain class.
#include <memory>
#include <string>

#include "shell/app_config.hpp"
#include "shell/app_handle.hpp"

namespace shell {

class Engine final : public AppHandle {
 public:
  Engine(AppConfig& config, bool automation);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Main thread, after gtk_init: creates the web context, window "main" and its web view on
  // the start page. Returns an error text, empty on success.
  std::string open_main_window();

  // Main thread, after the event loop: lets the web view's helper processes end (they write
  // storage and caches until they do), waiting for them at most `timeout_ms`.
  void release_web_processes(int timeout_ms);

  void emit(const std::string& event, const json& payload) override;
  void post_to_main(std::function<void()> task) override;
  void present_main_window() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace shell
