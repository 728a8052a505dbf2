// The step runner under a flood of output: a program writing 200,000 lines, run directly and
// through package_canvas. Reports lines per second reaching the page side, the overhead ratio,
// and how long a main-thread loop iteration takes while events pour in.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "packaging/build_abort.hpp"
#include "packaging/dispatcher.hpp"
#include "shell/app_handle.hpp"
#include "shell/responder.hpp"

// The C library's list of environment variables, handed to posix_spawn so the child runs with this
// process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLines = 200000;
const char* kProgram = "/usr/bin/seq";

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The program with its output drained through a pipe and thrown away.
double run_directly() {
  int fds[2];
  // Both ends close on exec. The dup2 below makes a copy at descriptor 1 without that flag, so
  // standard output is the only end of the pipe the child keeps.
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  const std::string count = std::to_string(kLines);
  char* argv[] = {const_cast<char*>(kProgram), const_cast<char*>("1"), const_cast<char*>(count.c_str()), nullptr};
  const auto start = Clock::now();
  pid_t pid;
  ::posix_spawn(&pid, kProgram, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // Reading ends at end of file, which comes once no write end is open. The parent's own copy
  // therefore has to be closed above, or the loop would wait forever after the child exits.
  char buf[8192];
  while (::read(fds[0], buf, sizeof buf) > 0) {
  }
  ::close(fds[0]);
  int status;
  ::waitpid(pid, &status, 0);
  // The time covers spawning, draining and reaping the child.
  return seconds_since(start);
}

// Events serialised as the bridge would, queued for a "main thread" that drains them.
class QueueApp : public shell::AppHandle {
 public:
  void emit(const std::string& event, const shell::json& payload) override {
    // The text is built before the lock is taken, so the draining thread never waits for
    // serialisation.
    std::string text = "{\"event\":\"" + event + "\",\"payload\":" + payload.dump() + "}";
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(text));
  }
  // Runs the task at once on the calling thread, since there is no real main loop here.
  void post_to_main(std::function<void()> task) override { task(); }
  void present_main_window() override {}

  // Takes the whole queue in one swap and returns how many events it held. The strings are freed
  // when batch goes out of scope, after the lock is released, so emitters wait only for the swap.
  std::size_t drain() {
    std::deque<std::string> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(queue_);
    }
    return batch.size();
  }

 private:
  // Guards queue_, which emit fills and drain empties.
  std::mutex mutex_;
  std::deque<std::string> queue_;
};

// Figures of one round. The iteration times cover the drain alone, not the sleep between drains.
struct Through {
  double total_s;
  double dispatch_return_us;
  double max_iteration_ms;
  double p99_iteration_ms;
  std::size_t events;
};

// package_canvas runs only its makensis.exe on a staged script: a stand-in that prints the lines.
quillo::packaging::PackagePlaces stand_in_places(const std::string& root) {
  namespace fs = std::filesystem;
  fs::create_directories(root + "/res/tools/nsis");
  fs::create_directories(root + "/cache/packages/bench-1");
  const std::string tool = root + "/res/tools/nsis/makensis.exe";
  std::FILE* f = std::fopen(tool.c_str(), "w");
  // With exec the shell turns into the program itself, so no extra process sits between it and the
  // pipe.
  std::fprintf(f, "#!/bin/sh\nexec %s 1 %d\n", kProgram, kLines);
  std::fclose(f);
  ::chmod(tool.c_str(), 0755);
  std::fclose(std::fopen((root + "/cache/packages/bench-1/installer.nsi").c_str(), "w"));
  return {root + "/res", root + "/cache/packages"};
}

Through run_through_package_canvas() {
  QueueApp app;
  // mkdtemp overwrites the six X characters in place, so the name must be in a writable string.
  std::string root = (std::filesystem::temp_directory_path() / "quillo-bench-XXXXXX").string();
  if (!::mkdtemp(root.data())) std::abort();
  quillo::packaging::BuildContext build(stand_in_places(root));
  // The reply may come from another thread. It writes ok before answered, so once the loop below
  // sees answered as true, ok can be read without a lock.
  std::atomic<bool> answered{false};
  bool ok = false;
  shell::Responder reply([&](bool success, shell::json) {
    ok = success;
    answered = true;
  });
  const shell::json args = {{"steps",
                             {{{"phase", "building"},
                               {"program", root + "/res/tools/nsis/makensis.exe"},
                               {"args", {root + "/cache/packages/bench-1/installer.nsi"}}}}},
                            {"installerPath", "/"}};

  const auto start = Clock::now();
  quillo::packaging::dispatch(app, build, "package_canvas", args, reply);
  // Taken right after dispatch returns, before the first drain, so it shows how long the call
  // holds its caller.
  const double dispatch_us = seconds_since(start) * 1e6;

  std::vector<double> iterations;
  std::size_t events = 0;
  while (!answered) {
    const auto t = Clock::now();
    events += app.drain();
    iterations.push_back(seconds_since(t) * 1e3);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Picks up events queued between the loop's last drain and the answer, which would otherwise be
  // missing from the count.
  events += app.drain();
  const double total = seconds_since(start);
  if (!ok) std::fprintf(stderr, "package_canvas failed\n");
  std::sort(iterations.begin(), iterations.end());
  // With 250 sorted samples the index is 250 * 99 / 100 = 247. It stays below the size for any
  // non-empty list.
  const double p99 = iterations.empty() ? 0 : iterations[iterations.size() * 99 / 100];
  std::error_code ec;
  // The error_code overload keeps a failed clean-up from throwing and ending the benchmark.
  std::filesystem::remove_all(root, ec);
  return {total, dispatch_us, iterations.empty() ? 0 : iterations.back(), p99, events};
}

}  // namespace

int main() {
  // An odd count gives a true middle: index 4 of the sorted list has four rounds on each side.
  constexpr int kRounds = 9;
  std::vector<double> direct, through;
  Through last{};
  run_directly();  // warm the page cache
  for (int i = 0; i < kRounds; ++i) {
    // The two variants alternate, so a slow change in machine load falls on both.
    direct.push_back(run_directly());
    // Only the total time is kept per round. The event count, dispatch time and iteration times
    // printed below are those of the final round, not medians.
    last = run_through_package_canvas();
    through.push_back(last.total_s);
  }
  std::sort(direct.begin(), direct.end());
  std::sort(through.begin(), through.end());
  const double d = direct[kRounds / 2], t = through[kRounds / 2];
  std::printf("step writing %d lines (%s), median of %d rounds\n", kLines, kProgram, kRounds);
  std::printf("  run directly (output drained):  %8.1f ms\n", d * 1e3);
  std::printf("  through package_canvas:         %8.1f ms  (%zu events)\n", t * 1e3, last.events);
  std::printf("  lines per second to the page:   %8.0f\n", kLines / t);
  std::printf("  overhead ratio:                 %8.2f x\n", t / d);
  std::printf("  dispatch returned after:        %8.1f us (main thread free)\n", last.dispatch_return_us);
  std::printf("  main-loop iteration while streaming: max %.2f ms, p99 %.2f ms\n", last.max_iteration_ms,
              last.p99_iteration_ms);
  return 0;
}
