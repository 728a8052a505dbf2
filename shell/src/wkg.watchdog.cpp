// The hang watchdog. A canvas runs in the workbench page's web process and on its main thread:
// one that never returns freezes the workbench too. The web view only notices an unresponsive
// web process when it sends it input, so the shell also pings the page itself: a ping left
// unanswered, or the web view's own report, for longer than the limit ends the web process;
// the termination handler then loads the page again (wkg.navigation.cpp).
//
// The memory limit is watched here too. WebKit's own check reads /proc/self/smaps on the web
// process's main thread, a walk over every page it has (tens of milliseconds, longer as it
// grows, during which the page runs nothing); so WebKit checks only now and then, as a backstop
// (wkg.window.cpp), and the shell reads the web processes' resident anonymous memory from here,
// a short read whatever their size, every half second.
#include <unistd.h>

#include "shell/proc_stat.hpp"
#include "wkg.engine_impl.hpp"

namespace shell {
namespace {
constexpr guint kPingIntervalMs = 1000;
constexpr guint kMemoryIntervalMs = 500;
// Web processes started since the last look (after a restart the old ones are gone at once).
constexpr int kWebProcessSearchTicks = 8;
constexpr std::string_view kWebProcessName = "WebKitWebProces";  // the kernel keeps 15 bytes
}  // namespace

void Engine::Impl::start_watchdog() {
  g_timeout_add(kPingIntervalMs, &Impl::on_watchdog_tick, this);
  g_timeout_add(kMemoryIntervalMs, &Impl::on_memory_tick, this);
}

uint64_t Engine::Impl::web_process_memory() {
  uint64_t total = 0;
  bool all_read = !web_processes.empty();
  for (const pid_t pid : web_processes) {
    if (const auto bytes = resident_anonymous_bytes(pid)) {
      total += *bytes;
    } else {
      all_read = false;
    }
  }
  if (all_read && --web_process_search_in > 0) return total;
  web_process_search_in = kWebProcessSearchTicks;
  web_processes.clear();
  total = 0;
  const pid_t self_pid = ::getpid();
  for (const ProcStat& p : list_processes()) {
    if (p.ppid != self_pid || p.comm != kWebProcessName) continue;
    web_processes.push_back(p.pid);
    total += resident_anonymous_bytes(p.pid).value_or(0);
  }
  return total;
}

gboolean Engine::Impl::on_memory_tick(gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  if (!impl->view) return G_SOURCE_REMOVE;
  const uint64_t limit = static_cast<uint64_t>(impl->limits.memory_limit_mb) * 1024 * 1024;
  if (impl->web_process_memory() > limit) impl->end_web_process("memory");
  return G_SOURCE_CONTINUE;
}

gboolean Engine::Impl::on_watchdog_tick(gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  if (!impl->view) return G_SOURCE_REMOVE;
  // The page waits in window.print() while the print dialog is open: not a hang.
  if (impl->prints_under_way > 0) {
    impl->ping_sent_at = 0;
    return G_SOURCE_CONTINUE;
  }
  const gint64 now = g_get_monotonic_time();
  const gint64 limit = static_cast<gint64>(impl->limits.unresponsive_ms) * 1000;
  if (impl->ping_sent_at != 0) {
    if (now - impl->ping_sent_at > limit) impl->end_unresponsive_web_process();
    return G_SOURCE_CONTINUE;
  }
  impl->ping_sent_at = now;
  webkit_web_view_evaluate_javascript(
      impl->view, "0", -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Answered, or failed because the web process went away: either way no ping is out.
        static_cast<Impl*>(data)->ping_sent_at = 0;
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
          g_object_unref(value);
        }
      },
      impl);
  return G_SOURCE_CONTINUE;
}

void Engine::Impl::on_responsiveness_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  if (webkit_web_view_get_is_web_process_responsive(view)) {
    if (impl->unresponsive_timer) {
      g_source_remove(impl->unresponsive_timer);
      impl->unresponsive_timer = 0;
    }
  } else if (!impl->unresponsive_timer) {
    impl->unresponsive_timer = g_timeout_add(impl->limits.unresponsive_ms, &Impl::on_unresponsive_too_long, impl);
  }
}

gboolean Engine::Impl::on_unresponsive_too_long(gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  impl->unresponsive_timer = 0;
  // During a print the pings take over again once it ends.
  if (impl->view && impl->prints_under_way == 0 && !webkit_web_view_get_is_web_process_responsive(impl->view)) {
    impl->end_unresponsive_web_process();
  }
  return G_SOURCE_REMOVE;
}

void Engine::Impl::end_unresponsive_web_process() { end_web_process("unresponsive"); }

void Engine::Impl::end_web_process(const char* why) {
  if (!view || ended_for) return;
  ended_for = why;
  ping_sent_at = 0;
  webkit_web_view_terminate_web_process(view);
}

}  // namespace shell
