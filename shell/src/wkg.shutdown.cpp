// The end of the program: the web view's helper processes get time to finish their writes.
#include <sys/wait.h>
#include <unistd.h>

#include "shell/proc_stat.hpp"
#include "wkg.engine_impl.hpp"

namespace shell {
namespace {

// The web view's helper processes (web content, network, GPU) among this process's children.
// Other children, such as a running build step, are not waited for.
std::vector<pid_t> web_helper_processes() {
  std::vector<pid_t> pids;
  const pid_t self = ::getpid();
  for (const ProcStat& p : list_processes())
    if (p.ppid == self && p.comm.rfind("WebKit", 0) == 0) pids.push_back(p.pid);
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
