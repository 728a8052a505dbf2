// The hang watchdog. A canvas runs in the workbench page's web process and on its main thread:
// one that never returns freezes the workbench too. The web view only notices an unresponsive
// web process when it sends it input, so the shell also pings the page itself: a ping left
// unanswered, or the web view's own report, for longer than the limit ends the web process;
// the termination handler then loads the page again (wkg.navigation.cpp).
#include "wkg.engine_impl.hpp"

namespace shell {
namespace {
constexpr guint kPingIntervalMs = 1000;
}  // namespace

void Engine::Impl::start_watchdog() { g_timeout_add(kPingIntervalMs, &Impl::on_watchdog_tick, this); }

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
  if (!view || ended_unresponsive) return;
  ended_unresponsive = true;
  ping_sent_at = 0;
  webkit_web_view_terminate_web_process(view);
}

}  // namespace shell
