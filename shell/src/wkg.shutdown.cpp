// The end of the program: the web view's helper processes get time to finish their writes.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "wkg.engine_impl.hpp"

namespace shell {
namespace {

// The web view's helper processes (web content, network, GPU) among this process's children.
// Other children, such as a running build step, are not waited for.
std::vector<pid_t> web_helper_processes() {
  std::vector<pid_t> pids;
  GDir* proc = g_dir_open("/proc", 0, nullptr);
  if (!proc) return pids;
  const pid_t self = ::getpid();
  while (const char* name = g_dir_read_name(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(name));
    if (pid <= 0) continue;
    gchar* stat = nullptr;
    if (!g_file_get_contents((std::string("/proc/") + name + "/stat").c_str(), &stat, nullptr, nullptr)) continue;
    // "<pid> (<comm>) <state> <ppid> ..."; comm may hold spaces and parentheses.
    const std::string text = stat;
    g_free(stat);
    const size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    const std::string comm = text.substr(open + 1, close - open - 1);
    const pid_t parent = static_cast<pid_t>(std::atoi(text.c_str() + close + 4));
    if (parent == self && comm.rfind("WebKit", 0) == 0) pids.push_back(pid);
  }
  g_dir_close(proc);
  return pids;
}

}  // namespace

void Engine::release_web_processes(int timeout_ms) {
  const std::vector<pid_t> helpers = web_helper_processes();
  // Dropping the last reference to the context ends its process pool, which closes the
  // helpers' connections; they then finish their writes and exit.
  if (impl_->context) g_clear_object(&impl_->context);
  const gint64 deadline = g_get_monotonic_time() + static_cast<gint64>(timeout_ms) * 1000;
  for (pid_t pid : helpers) {
    while (::waitpid(pid, nullptr, WNOHANG) == 0 && g_get_monotonic_time() < deadline) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(10 * 1000);
    }
  }
}

}  // namespace shell
