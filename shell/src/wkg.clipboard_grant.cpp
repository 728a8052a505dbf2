// The web view's permission requests: only an announced clipboard read of the workbench page
// is granted (clipboard_grant.hpp); everything else is denied.
#include "wkg.engine_impl.hpp"

namespace shell {

gboolean Engine::Impl::on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request) &&
      impl->clipboard_grant.decide(g_get_monotonic_time(), is_app_page(webkit_web_view_get_uri(view)))) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

}  // namespace shell
