// The end of the program: the web view's helper processes get time to finish their writes.
#include <sys/wait.h>
#include <unistd.h>

#include "shell/proc_stat.hpp"
#include "wkg.engine_impl.hpp"

namespace shell {

void Engine::release_web_processes(int timeout_ms) {
  // The web view's helper processes (web content, network, GPU); other children, such as a
  // running build step, are not waited for.
  const std::vector<pid_t> helpers = child_processes_named("WebKit");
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
