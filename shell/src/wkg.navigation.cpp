// What the web view may load: the top page stays the workbench page, no new windows, and a
// crashed web process gets the page loaded again.
#include "wkg.engine_impl.hpp"

namespace shell {
namespace {
constexpr const char* kStartOrigin = "quillo://app/";
}  // namespace

gboolean Engine::Impl::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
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
  if (is_app_page(webkit_web_view_get_uri(view))) {
    if (event == WEBKIT_LOAD_COMMITTED) {
      ++impl->page_generation;
      impl->bridge_ready = false;
    }
    return;
  }
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED) {
    webkit_web_view_stop_loading(view);
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    // Not reached unless a load slipped past the stop: go back to the start page.
    impl->load_start_page();
  }
}

// A crashed web process leaves a blank window; start the page again (the page's state lives
// in browser storage and the project folder).
void Engine::Impl::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) static_cast<Impl*>(data)->load_start_page();
}

void Engine::Impl::load_start_page() {
  const std::string start = kStartOrigin + config.window.page;
  webkit_web_view_load_uri(view, start.c_str());
}

GtkWidget* Engine::Impl::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

}  // namespace shell
