// The hang watchdog. A canvas runs in the workbench page's web process and on its main thread:
// one that never returns freezes the workbench too. The web view only notices an unresponsive
// web process when it sends it input, so the shell also pings the page itself: a ping left
// unanswered, or the web view's own report, for longer than the limit ends the web process;
// the termination handler then loads the page again (wkg.navigation.cpp).
//
// The memory watch does the same for a web process that holds more than the memory limit. It
// reads the kernel's running counts (/proc/<pid>/statm), which cost the same whatever the
// process's size; the web view's own measurement reads the whole memory map on the page's main
// thread, over 100 ms a time with a large library, so the web view polls only rarely
// (wkg.window.cpp).
#include "shell/proc_stat.hpp"
#include "wkg.engine_impl.hpp"

namespace shell {
namespace {
constexpr guint kPingIntervalMs = 1000;
constexpr guint kMemoryCheckIntervalMs = 500;
// Children are listed again this often (in memory checks) to notice a new web process.
constexpr int kPidRefreshTicks = 20;
}  // namespace

void Engine::Impl::start_watchdog() {
  g_timeout_add(kPingIntervalMs, &Impl::on_watchdog_tick, this);
  g_timeout_add(kMemoryCheckIntervalMs, &Impl::on_memory_tick, this);
}

gboolean Engine::Impl::on_memory_tick(gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  if (!impl->view) return G_SOURCE_REMOVE;
  if (impl->ended_for_memory || impl->ended_unresponsive) return G_SOURCE_CONTINUE;
  if (--impl->ticks_until_pid_refresh <= 0 || impl->web_content_pids.empty()) {
    impl->web_content_pids = child_processes_named("WebKitWebProc");
    impl->ticks_until_pid_refresh = kPidRefreshTicks;
  }
  const unsigned long long limit = static_cast<unsigned long long>(impl->limits.memory_limit_mb) * 1024 * 1024;
  for (pid_t pid : impl->web_content_pids) {
    const auto bytes = private_resident_bytes(pid);
    if (!bytes) {
      // Ended: its successor is looked for at the next check.
      impl->ticks_until_pid_refresh = 0;
    } else if (*bytes > limit) {
      impl->ended_for_memory = true;
      impl->ping_sent_at = 0;
      webkit_web_view_terminate_web_process(impl->view);
      break;
    }
  }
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

void Engine::Impl::end_unresponsive_web_process() {
  if (!view || ended_unresponsive || ended_for_memory) return;
  ended_unresponsive = true;
  ping_sent_at = 0;
  webkit_web_view_terminate_web_process(view);
}

}  // namespace shell
