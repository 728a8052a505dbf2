// The WebDriver session of the end-to-end tests (QUILLO_AUTOMATION=1 only).
#include <cstdio>

#include "wkg.engine_impl.hpp"

namespace shell {

void Engine::Impl::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, impl->config.identity.product_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  if (std::sscanf(impl->config.identity.version.c_str(), "%u.%u.%u", &major, &minor, &micro) >= 1) {
    webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                        static_cast<guint64>(micro));
  }
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&Impl::on_automation_create_web_view), impl);
}

// The driver's session gets window "main" itself, already on its start page, so a test
// starts where a user starts. Further windows are refused.
WebKitWebView* Engine::Impl::on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  if (impl->handed_to_automation || !impl->view) return nullptr;
  impl->handed_to_automation = true;
  return impl->view;
}

}  // namespace shell
