// The GTK 3 / WebKitGTK side of the shell. Everything that can be decided without a web view
// (what a URL answers, message decoding, delivery order) lives in plain modules; this file only
// wires them to WebKit.
#include "wkg.engine.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "asset_server.hpp"
#include "bridge_protocol.hpp"
#include "launch.hpp"
#include "main_queue.hpp"
#include "secret.hpp"
#include "shell/page_api.hpp"
#include "url.hpp"
#include "wkg.main_window.hpp"
#include "worker_pool.hpp"

namespace shell {
namespace {

GtkWindow* g_main_window = nullptr;
WebKitWebView* g_main_web_view = nullptr;

constexpr const char* kStartOrigin = "quillo://app/";

bool is_app_page(const char* uri) {
  if (!uri) return false;
  const auto parts = split_quillo_url(uri);
  return parts && parts->host == kAppHost;
}

void finish(WebKitURISchemeRequest* request, Response response) {
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer, response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

std::optional<std::string> read_regular_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The web view's helper processes (web content, network, GPU) among this process's children.
// Other children, such as a running build step, are not waited for.
std::vector<pid_t> web_helper_processes() {
  std::vector<pid_t> pids;
  GDir* proc = g_dir_open("/proc", 0, nullptr);
  if (!proc) return pids;
  const pid_t self = ::getpid();
  while (const char* name = g_dir_read_name(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(name));
    if (pid <= 0) continue;
    gchar* stat = nullptr;
    if (!g_file_get_contents((std::string("/proc/") + name + "/stat").c_str(), &stat, nullptr, nullptr)) continue;
    // "<pid> (<comm>) <state> <ppid> ..."; comm may hold spaces and parentheses.
    const std::string text = stat;
    g_free(stat);
    const size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    const std::string comm = text.substr(open + 1, close - open - 1);
    const pid_t parent = static_cast<pid_t>(std::atoi(text.c_str() + close + 4));
    if (parent == self && comm.rfind("WebKit", 0) == 0) pids.push_back(pid);
  }
  g_dir_close(proc);
  return pids;
}

}  // namespace

namespace wkg {
GtkWindow* main_window() { return g_main_window; }
WebKitWebView* main_web_view() { return g_main_web_view; }
}  // namespace wkg

struct Engine::Impl {
  Engine& self;
  AppConfig& config;
  const bool automation;
  const std::string secret = make_secret();
  std::shared_ptr<MainQueue> queue;
  std::unique_ptr<PageApi> page_api;
  WebKitWebContext* context = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool handed_to_automation = false;
  // Counts the workbench page's loads; answers carry the count of the load that asked.
  uint64_t page_generation = 0;
  // Whether the current page's bridge has announced itself; until then events are held.
  bool bridge_ready = false;
  std::vector<PageDelivery> held_events;
  // When the workbench page last announced a clipboard read (monotonic microseconds; 0: none
  // pending). A grant uses it up.
  gint64 clipboard_read_announced = 0;
  int refusals_logged = 0;

  Impl(Engine& engine, AppConfig& cfg, bool automation_mode)
      : self(engine),
        config(cfg),
        automation(automation_mode),
        queue(std::make_shared<MainQueue>([this] {
          // Thread-safe; default priority so a stream of events is not starved by idle work.
          g_idle_add_full(G_PRIORITY_DEFAULT, &Impl::drain, this, nullptr);
        })),
        page_api(std::make_unique<PageApi>(
            cfg.page_api, PageApiContext{cfg.identity.product_name, cfg.identity.version, cfg.identity.identifier,
                                         cfg.resource_dir})) {}

  static gboolean drain(gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    run_in_order(impl->queue->take_all(), [impl](std::vector<PageDelivery> batch) { impl->deliver(std::move(batch)); });
    return G_SOURCE_REMOVE;
  }

  void deliver(std::vector<PageDelivery> batch) {
    if (!view) return;
    if (!bridge_ready) {
      for (auto& d : batch)
        if (d.kind == PageDelivery::Kind::Event) held_events.push_back(std::move(d));
      return;
    }
    // Answers to a page that has since been reloaded would settle the new page's calls
    // (ids restart with each page).
    std::erase_if(batch, [this](const PageDelivery& d) {
      return d.kind == PageDelivery::Kind::Answer && d.page != page_generation;
    });
    if (batch.empty()) return;
    const std::string script = delivery_script(batch);
    // No world name: the page's own world, where the bridge lives. Main frame only.
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }

  // --- the quillo scheme -----------------------------------------------------------------

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    static_cast<Impl*>(data)->serve(request);
  }

  void serve(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const auto parts = split_quillo_url(uri ? uri : "");
    if (parts && parts->host == kLocalFileHost) {
      serve_local_file(request, uri);
      return;
    }
    finish(request, serve_asset(config.assets, uri ? uri : ""));
  }

  void serve_local_file(WebKitURISchemeRequest* request, const char* uri) {
    auto path = local_file_path(uri, secret);
    if (!path || !page_api->may_read(*path)) {
      finish(request, not_found());
      return;
    }
    // Reading may take long (a large file, a slow disk): off the main thread, answered back on it.
    g_object_ref(request);
    worker_pool().post([this, request, path = std::move(*path)] {
      auto bytes = read_regular_file(path);
      Response response = bytes ? local_file_response(path, std::move(*bytes)) : not_found();
      queue->push(MainTask([request, response = std::move(response)]() mutable {
        finish(request, std::move(response));
        g_object_unref(request);
      }));
    });
  }

  // --- bridge ------------------------------------------------------------------------------

  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) {
      static_cast<Impl*>(data)->log_refusal("the bridge message is not a JSON text");
      return;
    }
    char* text = jsc_value_to_string(value);
    static_cast<Impl*>(data)->receive(text ? text : "");
    g_free(text);
  }

  void log_refusal(const std::string& why) {
    // Only the first few: a frame posting junk in a loop must not flood the log.
    if (refusals_logged < 5) {
      ++refusals_logged;
      std::cerr << "refused a bridge message: " << why << "\n";
    }
  }

  Responder responder(uint64_t id) {
    return Responder([queue = queue, id, page = page_generation](bool ok, json payload) {
      queue->push(PageDelivery{PageDelivery::Kind::Answer, id, ok, {}, std::move(payload), page});
    });
  }

  void receive(std::string_view text) {
    DecodedMessage message = decode_bridge_message(text, secret);
    if (!message.request) {
      if (message.reply_id) {
        responder(*message.reply_id).reject(message.error);
      } else {
        log_refusal(message.error);
      }
      return;
    }
    BridgeRequest& request = *message.request;
    if (request.command == kBridgeReadyCommand) {
      bridge_ready = true;
      deliver(std::exchange(held_events, {}));
      return;
    }
    if (request.command == kClipboardReadCommand) {
      clipboard_read_announced = g_get_monotonic_time();
      return;
    }
    const Responder reply = responder(request.id);
    try {
      route(request.command, request.args, reply);
    } catch (const std::exception& e) {
      reply.reject(e.what());
    } catch (...) {
      reply.reject("command " + request.command + " failed");
    }
  }

  void route(const std::string& command, const json& args, const Responder& reply) {
    if (automation && command == "__test.emitBurst") {
      emit_burst(args, reply);
    } else if (command.find('.') != std::string::npos) {
      page_api->call(self, command, args, reply);
    } else if (config.command_handler) {
      config.command_handler(self, command, args, reply);
    } else {
      reply.reject("command " + command + " not found");
    }
  }

  // Test mode only: `count` events "test-burst" with payloads 0, 1, ... from a worker thread,
  // then the answer `count`, so a test can check that the page sees every event before it.
  void emit_burst(const json& args, const Responder& reply) {
    const auto count = args.find("count");
    if (count == args.end() || !count->is_number_unsigned() || count->get<uint64_t>() > 100000) {
      reply.reject("invalid args `count` for command `__test.emitBurst`: expected an integer from 0 to 100000");
      return;
    }
    std::thread([this, reply, n = count->get<uint64_t>()] {
      for (uint64_t i = 0; i < n; ++i) self.emit("test-burst", json(i));
      reply.resolve(json(n));
    }).detach();
  }

  // --- policies ----------------------------------------------------------------------------

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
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
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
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
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) static_cast<Impl*>(data)->load_start_page();
  }

  void load_start_page() {
    const std::string start = kStartOrigin + config.window.page;
    webkit_web_view_load_uri(view, start.c_str());
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  // A WebDriver "close window" (or the page closing itself) ends the program like the title
  // bar's close button does.
  static void on_close(WebKitWebView*, gpointer data) {
    if (auto* impl = static_cast<Impl*>(data); impl->window) gtk_widget_destroy(impl->window);
  }

  // A read of what another program copied needs a grant, and the request does not say which
  // frame asks. Only a read that the workbench page's bridge announced just before (canvas
  // frames cannot announce: they lack the secret) is granted; every other request is denied.
  static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    constexpr gint64 kAnnouncementLifetime = 2 * G_USEC_PER_SEC;
    const bool announced = impl->clipboard_read_announced != 0 &&
                           g_get_monotonic_time() - impl->clipboard_read_announced < kAnnouncementLifetime;
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request) && announced && is_app_page(webkit_web_view_get_uri(view))) {
      impl->clipboard_read_announced = 0;
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    return TRUE;
  }

  // --- automation --------------------------------------------------------------------------

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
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
  static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    if (impl->handed_to_automation || !impl->view) return nullptr;
    impl->handed_to_automation = true;
    return impl->view;
  }

  // --- window ------------------------------------------------------------------------------

  std::string open() {
    const char* home = g_get_home_dir();
    const ProfileDirs dirs = profile_dirs(config.profile_dir, config.cache_dir, config.identity.identifier, std::getenv("XDG_DATA_HOME"),
                                          std::getenv("XDG_CACHE_HOME"), home ? home : "");
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", dirs.data.c_str(), "base-cache-directory", dirs.cache.c_str(), nullptr);
    if (!data_manager) return "the web view profile could not be created";
    context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);
    if (!context) return "the web view could not be created";
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    // Secure: the page is a secure context (clipboard, crypto.subtle). CORS-enabled: module
    // scripts and fetch work across quillo:// hosts under the usual rules.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kScheme).c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kScheme).c_str());
    webkit_web_context_register_uri_scheme(context, std::string(kScheme).c_str(), &Impl::on_scheme_request, this,
                                           nullptr);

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
    const std::string source = bridge_user_script(secret);
    const char* allow[] = {"quillo://app/*", nullptr};
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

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
    g_signal_connect(view, "create", G_CALLBACK(&Impl::on_create), this);
    g_signal_connect(view, "close", G_CALLBACK(&Impl::on_close), this);
    g_signal_connect(view, "permission-request", G_CALLBACK(&Impl::on_permission_request), this);

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), config.window.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config.window.width, config.window.height);
    set_icon();
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(&Impl::on_window_destroyed), this);
    g_main_window = GTK_WINDOW(window);
    g_main_web_view = view;

    load_start_page();
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return {};
  }

  void set_icon() {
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

  static void on_window_destroyed(GtkWidget*, gpointer data) {
    auto* impl = static_cast<Impl*>(data);
    impl->view = nullptr;
    impl->window = nullptr;
    g_main_window = nullptr;
    g_main_web_view = nullptr;
    gtk_main_quit();
  }
};

Engine::Engine(AppConfig& config, bool automation) : impl_(std::make_unique<Impl>(*this, config, automation)) {}

Engine::~Engine() = default;

std::string Engine::open_main_window() { return impl_->open(); }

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

void Engine::emit(const std::string& event, const json& payload) {
  impl_->queue->push(PageDelivery{PageDelivery::Kind::Event, 0, true, event, payload});
}

void Engine::post_to_main(std::function<void()> task) { impl_->queue->push(MainTask(std::move(task))); }

void Engine::present_main_window() {
  if (impl_->window) gtk_window_present(GTK_WINDOW(impl_->window));
}

}  // namespace shell
