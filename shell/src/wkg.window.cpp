// Window "main": the web context with its profile, the scheme and bridge registrations, the web
// view and the GTK window around it.
#include <cstdlib>

#include "asset_server.hpp"
#include "launch.hpp"
#include "wkg.engine_impl.hpp"
#include "wkg.main_window.hpp"

namespace shell {
namespace {
GtkWindow* g_main_window = nullptr;
WebKitWebView* g_main_web_view = nullptr;
}  // namespace

namespace wkg {
GtkWindow* main_window() { return g_main_window; }
WebKitWebView* main_web_view() { return g_main_web_view; }
}  // namespace wkg

std::string Engine::Impl::open() {
  const char* home = g_get_home_dir();
  const ProfileDirs dirs = profile_dirs(config.profile_dir, config.cache_dir, config.identity.identifier,
                                        std::getenv("XDG_DATA_HOME"), std::getenv("XDG_CACHE_HOME"), home ? home : "");
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", dirs.data.c_str(), "base-cache-directory", dirs.cache.c_str(), nullptr);
  if (!data_manager) return "the web view profile could not be created";
  // The web process runs every canvas: past the memory limit the shell's memory watch ends it
  // (wkg.watchdog.cpp; the crash path then loads the page again) instead of letting one canvas
  // take the machine's memory. WebKit's own limit stays as a second line: its measurement
  // blocks the page for a time that grows with the page's memory map, so it polls only every
  // few minutes. The thresholds where it starts releasing caches sit close to the limit, so
  // normal work is not slowed.
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, limits.memory_limit_mb);
  // Strict first: each threshold must stay above the one below it.
  webkit_memory_pressure_settings_set_strict_threshold(memory, 0.9);
  webkit_memory_pressure_settings_set_conservative_threshold(memory, 0.8);
  webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
  webkit_memory_pressure_settings_set_poll_interval(memory, 300);
  context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager,
                                            "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(data_manager);
  if (!context) return "the web view could not be created";
  // Every canvas gets a fresh frame page, whose scripts (about 1.5 MB) would otherwise cross the
  // scheme again, 8 KB per main-loop turn, and be decoded again. This model keeps resources that
  // no page uses any more in the web process's memory cache; the embedded assets never change
  // while the program runs, and local files are served as no-store.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);

  // Secure: the page is a secure context (clipboard, crypto.subtle). CORS-enabled: module
  // scripts and fetch work across quillo:// hosts under the usual rules.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kScheme).c_str());
  webkit_web_context_register_uri_scheme(context, std::string(kScheme).c_str(), &Impl::on_scheme_request, this,
                                         nullptr);
  g_signal_connect(context, "download-started", G_CALLBACK(&Impl::on_download_started), this);

  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(&Impl::on_automation_started), this);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, ("script-message-received::" + std::string(kBridgeHandlerName)).c_str(),
                   G_CALLBACK(&Impl::on_script_message), this);
  if (!webkit_user_content_manager_register_script_message_handler(content, std::string(kBridgeHandlerName).c_str())) {
    g_object_unref(content);
    return "the page bridge could not be registered";
  }
  const std::string source = bridge_user_script(secret, file_secret);
  const char* allow[] = {"quillo://app/*", nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  install_test_print(content);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, automation);

  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                      "settings", settings, "is-controlled-by-automation", automation ? TRUE : FALSE,
                                      nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  if (!view) return "the web view could not be created";
  g_signal_connect(view, "decide-policy", G_CALLBACK(&Impl::on_decide_policy), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(&Impl::on_load_changed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&Impl::on_web_process_terminated), this);
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(&Impl::on_responsiveness_changed), this);
  g_signal_connect(view, "create", G_CALLBACK(&Impl::on_create), this);
  g_signal_connect(view, "close", G_CALLBACK(&Impl::on_close), this);
  g_signal_connect(view, "permission-request", G_CALLBACK(&Impl::on_permission_request), this);
  g_signal_connect(view, "print", G_CALLBACK(&Impl::on_print), this);

  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), config.window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), config.window.width, config.window.height);
  set_icon();
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(&Impl::on_window_destroyed), this);
  g_main_window = GTK_WINDOW(window);
  g_main_web_view = view;

  load_start_page();
  start_watchdog();
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return {};
}

void Engine::Impl::set_icon() {
  if (config.window_icon_png.empty()) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const auto* bytes = reinterpret_cast<const guchar*>(config.window_icon_png.data());
  if (gdk_pixbuf_loader_write(loader, bytes, config.window_icon_png.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(GTK_WINDOW(window), icon);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
}

// A WebDriver "close window" (or the page closing itself) ends the program like the title
// bar's close button does.
void Engine::Impl::on_close(WebKitWebView*, gpointer data) {
  if (auto* impl = static_cast<Impl*>(data); impl->window) gtk_widget_destroy(impl->window);
}

void Engine::Impl::on_window_destroyed(GtkWidget*, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  impl->view = nullptr;
  impl->window = nullptr;
  g_main_window = nullptr;
  g_main_web_view = nullptr;
  gtk_main_quit();
}

}  // namespace shell
