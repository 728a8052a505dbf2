// What the web view may load: the top page stays the workbench page, no app page is framed, no
// new windows, and a crashed web process gets the page loaded again.

#include <utility>

#include "navigation_policy.hpp"
#include "wkg.engine_impl.hpp"

namespace shell {
namespace {
constexpr const char* kStartOrigin = "quillo://app/";
}  // namespace

gboolean Engine::Impl::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!is_app_page(target)) return FALSE;  // frames navigate freely; the top page is kept by on_load_changed
  const char* current = webkit_web_view_get_uri(view);
  if (app_navigation_allowed(target, current ? current : "", impl->start_page_pending)) return FALSE;
  impl->note_refused_navigation(target);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// The top page stays the workbench page: a link, a script in a frame, or a file dropped
// outside the page's drop zones would otherwise replace it. The navigation policy signal
// cannot tell the main frame from a subframe (frames must navigate freely), so the main
// frame's provisional load is stopped as soon as it starts; until it commits, the current
// page is untouched.
void Engine::Impl::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  if (is_app_page(uri)) {
    if (event == WEBKIT_LOAD_COMMITTED) {
      ++impl->page_generation;
      impl->outbox.page_loading(impl->page_generation);
      // Early calls are made for the first page only.
      if (impl->page_generation > 1) impl->page_api->end_early_calls();
      impl->start_page_pending = false;
    }
    return;
  }
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) {
    impl->note_refused_navigation(uri);
    webkit_web_view_stop_loading(view);
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    // Not reached unless a load slipped past the stop: go back to the start page.
    impl->load_start_page();
  }
}

// An ended web process leaves a blank window; start the page again (the page's state lives in
// browser storage and the project folder) and tell the new page why, so it does not run the
// canvas that was running again on its own.
void Engine::Impl::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      impl->restart_page("crashed");
      break;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      impl->restart_page("memory");
      break;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      // Only the watchdog and the memory watch end it; anything else (the window closing) is
      // not restarted.
      if (std::exchange(impl->ended_for_memory, false))
        impl->restart_page("memory");
      else if (std::exchange(impl->ended_unresponsive, false))
        impl->restart_page("unresponsive");
      break;
  }
}

void Engine::Impl::restart_page(const char* reason) {
  if (!view) return;
  if (unresponsive_timer) {
    g_source_remove(unresponsive_timer);
    unresponsive_timer = 0;
  }
  ping_sent_at = 0;
  // The old page is gone: the event waits for the new page's bridge like one sent at start.
  outbox.page_loading(page_generation);
  self.emit(std::string(kWebProcessRestartedEvent), json{{"reason", reason}});
  load_start_page();
}

void Engine::Impl::load_start_page() {
  const std::string start = kStartOrigin + config.window.page;
  start_page_pending = true;
  webkit_web_view_load_uri(view, start.c_str());
}

void Engine::Impl::note_refused_navigation(const char* uri) {
  if (!automation) return;
  // Bounded: a canvas navigating in a loop must not grow it without end.
  if (refused_navigations.size() < 1000) refused_navigations.emplace_back(uri ? uri : "");
}

GtkWidget* Engine::Impl::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace shell
