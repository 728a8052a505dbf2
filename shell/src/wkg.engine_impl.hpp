#pragma once
// The engine's state and its WebKit handlers, shared by the wkg.* files that each wire one
// concern: the scheme (wkg.scheme.cpp), the bridge and deliveries (wkg.bridge.cpp), what the
// top page may load (wkg.navigation.cpp), the clipboard grant (wkg.clipboard_grant.cpp), test
// automation (wkg.automation.cpp), the hang watchdog (wkg.watchdog.cpp), downloads
// (wkg.download.cpp), printing (wkg.print.cpp), the window (wkg.window.cpp) and the end
// (wkg.shutdown.cpp).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bridge_protocol.hpp"
#include "clipboard_grant.hpp"
#include "main_queue.hpp"
#include "page_outbox.hpp"
#include "secret.hpp"
#include "shell/page_api.hpp"
#include "shell/responder.hpp"
#include "wkg.engine.hpp"

namespace shell {

// Whether `uri` is a page of the app host (null: no).
bool is_app_page(const char* uri);

struct Engine::Impl {
  Engine& self;
  AppConfig& config;
  const bool automation;
  const WebProcessLimits limits;
  // The bridge's secret, and the local-file URLs' own one: a file URL that leaks (it is put in
  // img and link elements) gives nothing more than that file.
  const std::string secret = make_secret();
  const std::string file_secret = make_secret();
  std::shared_ptr<MainQueue> queue;
  std::unique_ptr<PageApi> page_api;
  WebKitWebContext* context = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool handed_to_automation = false;
  // Counts the workbench page's loads; answers carry the count of the load that asked.
  uint64_t page_generation = 0;
  // Answers, events and tasks taken from `queue`, leaving in order (page_outbox.hpp), and the
  // idle source running its turns while it has work (0: none).
  PageOutbox outbox;
  guint outbox_turn = 0;
  ClipboardGrant clipboard_grant;
  // The shell has asked for the start page and it has not committed yet (navigation_policy.hpp).
  bool start_page_pending = false;
  // Test mode: navigations refused so far, so a test sees a refusal happen.
  std::vector<std::string> refused_navigations;
  // Test mode, QUILLO_TEST_PAGE_LOG: a line per page start, call and delivered event, so a test
  // can follow the page across a web-process restart (which ends the WebDriver session).
  std::FILE* page_log = nullptr;
  // The hang watchdog: the timer running while the web process is unresponsive (0: none), and
  // whether the shell itself ended the web process because it stayed so.
  guint unresponsive_timer = 0;
  bool ended_unresponsive = false;
  // When the watchdog's unanswered ping was sent (monotonic microseconds; 0: none out).
  gint64 ping_sent_at = 0;
  // The memory watch: the web content processes last found among this process's children,
  // the ticks until they are looked for again, and whether the shell itself ended the web
  // process for holding more than the limit.
  std::vector<pid_t> web_content_pids;
  int ticks_until_pid_refresh = 0;
  bool ended_for_memory = false;
  int refusals_logged = 0;
  // Print operations under way: the page waits for the print dialog, so the watchdog rests.
  int prints_under_way = 0;
  // Test mode, QUILLO_TEST_PRINT_TO: prints go to this PDF file without anyone at the dialog.
  std::string test_print_to;
  int download_refusals_logged = 0;

  Impl(Engine& engine, AppConfig& cfg, bool automation_mode);

  // wkg.bridge.cpp
  static gboolean on_queue_woken(gpointer data);
  static gboolean on_outbox_turn(gpointer data);
  bool take_outbox_turn();
  void resume_outbox();
  void deliver(std::vector<PageDelivery> slice, uint64_t serial);
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data);
  void log_refusal(const std::string& why);
  void log_page(const std::string& line);
  Responder responder(uint64_t id);
  void receive(std::string_view text);
  void route(const std::string& command, const json& args, const Responder& reply);
  void emit_burst(const json& args, const Responder& reply);

  // wkg.scheme.cpp
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data);
  void serve(WebKitURISchemeRequest* request);
  void serve_local_file(WebKitURISchemeRequest* request, const char* uri);

  // wkg.navigation.cpp
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data);
  void restart_page(const char* reason);

  // wkg.watchdog.cpp
  void start_watchdog();
  static gboolean on_watchdog_tick(gpointer data);
  static gboolean on_memory_tick(gpointer data);
  void end_unresponsive_web_process();
  static void on_responsiveness_changed(WebKitWebView* view, GParamSpec*, gpointer data);
  static gboolean on_unresponsive_too_long(gpointer data);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  void load_start_page();
  void note_refused_navigation(const char* uri);

  // wkg.download.cpp
  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data);
  void refuse_download(WebKitDownload* download, const char* uri);

  // wkg.print.cpp
  static gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data);
  void rest_watchdog_while(WebKitPrintOperation* operation);
  void print_to_test_file(WebKitPrintOperation* operation);
  void install_test_print(WebKitUserContentManager* content);

  // wkg.clipboard_grant.cpp
  static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data);

  // wkg.automation.cpp
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data);
  static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data);

  // wkg.window.cpp
  std::string open();
  void set_icon();
  static void on_close(WebKitWebView*, gpointer data);
  static void on_window_destroyed(GtkWidget*, gpointer data);
};

}  // namespace shell
