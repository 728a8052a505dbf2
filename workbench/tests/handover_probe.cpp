// The workbench's hand-over without a window: a first start answers later starts through
// on_second_instance and prints what it would do to window "main" as JSON lines.
#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "handover/handover.hpp"
#include "shell/json.hpp"
#include "single_instance.hpp"

namespace {

// Turns each action on the window into one JSON line on standard output, which the test reads back
// and compares.
class PrintingApp : public shell::AppHandle {
 public:
  void emit(const std::string& event, const shell::json& payload) override {
    print({{"event", event}, {"payload", payload}});
  }
  // Runs the task at once on the calling thread, so its lines are printed before the call returns.
  void post_to_main(std::function<void()> task) override { task(); }
  void present_main_window() override { print({{"present", true}}); }

  static void print(const shell::json& line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::printf("%s\n", line.dump().c_str());
    // Output to a pipe is buffered, and the reader waits for each line.
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  namespace si = shell::single_instance;
  std::vector<std::string> args(argv, argv + argc);
  std::string cwd;
  if (char* here = ::getcwd(nullptr, 0)) {
    cwd = here;
    std::free(here);
  }
  const char* id = std::getenv("PROBE_ID");
  // A start that was handed over ends with 0 and an unanswered one with 1; otherwise this process
  // is the first and uses the guard.
  auto acquired = si::acquire(id ? id : "org.example.handover", args, cwd);
  if (acquired.outcome == si::Outcome::HandedOver) return 0;
  if (acquired.outcome == si::Outcome::Unanswered) {
    std::fprintf(stderr, "%s\n", acquired.error.c_str());
    return 1;
  }

  PrintingApp app;
  // "handled" follows the answer's own lines, so a reader knows that the answer is complete.
  si::attach(*acquired.guard, [&app](std::vector<std::string> args, std::string cwd) {
    quillo::on_second_instance(app, args, cwd);
    PrintingApp::print({{"handled", true}});
  });
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(
      SIGTERM,
      [](gpointer l) {
        g_main_loop_quit(static_cast<GMainLoop*>(l));
        return G_SOURCE_REMOVE;
      },
      loop);
  // Printed only after attaching, when later starts can be answered.
  PrintingApp::print("first");
  g_main_loop_run(loop);
  // The handler refers to `app`, which would be destroyed before `acquired`, so the guard goes
  // first.
  acquired.guard.reset();
  g_main_loop_unref(loop);
  return 0;
}
