/*
 * Gives page-API tests files in temp folders, environment changes that are undone, and a way to
 * wait for an answer that arrives through a callback. call() passes the API a Responder that
 * fulfils a promise and blocks the test's thread on the future, so the result reads as a plain
 * Answer. ScopedEnv changes state shared by the whole process, so its objects must end in reverse
 * order of creation when they set the same name.
 */
#pragma once
// Helpers for the page-API tests: temp folders, the fake program, and a blocking call.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "shell/app_handle.hpp"
#include "fake_app.hpp"
#include "temp_dir.hpp"
#include "shell/page_api.hpp"

namespace page_api_test {

namespace fs = std::filesystem;
using shell::json;

using testing_support::TempDir;

inline void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied before setenv(), which may invalidate the pointer getenv() returned. An empty old_
    // means the variable was unset.
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

using testing_support::FakeApp;

struct Answer {
  bool ok = false;
  json value;
  std::string error() const { return value.is_string() ? value.get<std::string>() : value.dump(); }
};

inline Answer call(shell::PageApi& api, shell::AppHandle& app, const std::string& command,
                   const json& args = json::object()) {
  // Shared, because the responder may still run after a timeout has made call() return.
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  api.call(app, command, args, shell::Responder([promise](bool ok, json value) {
             promise->set_value({ok, std::move(value)});
           }));
  if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << command << " never answered";
    return {};
  }
  return future.get();
}

}  // namespace page_api_test
