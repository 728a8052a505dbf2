// A program that uses the single-instance hand-over the way a real program does. The first
// start prints "first" and then one JSON line {"cwd","args"} per message it receives, until
// SIGTERM; a later start prints nothing and exits 0 once its message was handled.
// PROBE_ID names the identifier; PROBE_HANDLER_DELAY_MS lets the handler take its time.
#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "shell/json.hpp"
#include "single_instance.hpp"

int main(int argc, char** argv) {
  namespace si = shell::single_instance;
  const char* id = std::getenv("PROBE_ID");
  const char* delay = std::getenv("PROBE_HANDLER_DELAY_MS");
  std::vector<std::string> args(argv, argv + argc);
  std::string cwd;
  if (char* here = ::getcwd(nullptr, 0)) {
    cwd = here;
    std::free(here);
  }

  auto acquired = si::acquire(id ? id : "org.example.probe", args, cwd);
  if (acquired.outcome == si::Outcome::HandedOver) return 0;
  if (acquired.outcome == si::Outcome::Unanswered) {
    std::fprintf(stderr, "%s\n", acquired.error.c_str());
    return 1;
  }

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  const int delay_ms = delay ? std::atoi(delay) : 0;
  si::attach(*acquired.guard, [delay_ms](std::vector<std::string> args, std::string cwd) {
    if (delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    const std::string line = shell::json{{"cwd", cwd}, {"args", args}}.dump();
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  g_unix_signal_add(
      SIGTERM,
      [](gpointer l) {
        g_main_loop_quit(static_cast<GMainLoop*>(l));
        return G_SOURCE_REMOVE;
      },
      loop);
  std::printf("first\n");
  std::fflush(stdout);
  g_main_loop_run(loop);
  acquired.guard.reset();
  g_main_loop_unref(loop);
  std::printf("ended\n");
  return 0;
}
