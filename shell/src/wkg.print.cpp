// Printing. A canvas prints itself: its frame page calls window.print(), and WebKit asks the
// shell (the web view's `print` signal) before it shows GTK's print dialog for that frame, so
// only the canvas is printed. The frame page waits in window.print() until the print is sent,
// so the hang watchdog rests meanwhile (wkg.watchdog.cpp).
//
// Test mode, QUILLO_TEST_PRINT_TO=<file.pdf>: WebKit prints a frame other than the top page only
// through its print dialog, so the shell sets the dialog up for GTK's print-to-file printer with
// that file and answers it as soon as the printer is chosen; nobody needs to be at the dialog.
// The PDF is written beside its name and renamed when complete, so a test that sees the file
// sees all of it. WebKit drops window.print() in a page controlled by automation, as a test
// session's page is; test mode therefore gives every frame a window.print() that runs the
// document's own Print command instead, which asks for the same print of the same frame. From
// the `print` signal on, the path is the user's.
#include <gtk/gtkunixprint.h>

#include <cstdio>
#include <iostream>

#include "wkg.engine_impl.hpp"

namespace shell {
namespace {

constexpr guint kDialogPollMs = 50;
// The printer list of the dialog fills in the background; it takes well under a second.
constexpr int kDialogPolls = 30000 / kDialogPollMs;

bool is_file_printer(GtkPrinter* printer) {
  GtkPrintBackend* backend = printer ? gtk_printer_get_backend(printer) : nullptr;
  return backend && g_strcmp0(G_OBJECT_TYPE_NAME(backend), "GtkPrintBackendFile") == 0;
}

// The name of GTK's print-to-file printer (it is translated); empty when there is none.
std::string file_printer_name() {
  std::string name;
  gtk_enumerate_printers(
      [](GtkPrinter* printer, gpointer data) -> gboolean {
        if (!is_file_printer(printer)) return FALSE;
        *static_cast<std::string*>(data) = gtk_printer_get_name(printer);
        return TRUE;
      },
      &name, nullptr, TRUE);
  return name;
}

constexpr const char* kTestPrintKey = "quillo-test-print";
constexpr const char* kTestPrintScript = "window.print = function print() { document.execCommand('Print'); };";

struct TestPrint {
  std::string partial;
  std::string target;
  int polls_left = kDialogPolls;
};

// Presses Print in the print dialog once the print-to-file printer is selected in it. `data`:
// the print operation, kept alive by the timer.
gboolean answer_print_dialog(gpointer data) {
  auto* job = static_cast<TestPrint*>(g_object_get_data(G_OBJECT(data), kTestPrintKey));
  bool answered = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w && !answered; w = w->next) {
    if (!GTK_IS_PRINT_UNIX_DIALOG(w->data)) continue;
    auto* dialog = GTK_PRINT_UNIX_DIALOG(w->data);
    if (!is_file_printer(gtk_print_unix_dialog_get_selected_printer(dialog))) continue;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    answered = true;
  }
  g_list_free(windows);
  if (answered) return G_SOURCE_REMOVE;
  if (--job->polls_left > 0) return G_SOURCE_CONTINUE;
  std::cerr << "print to " << job->target << ": the print dialog did not offer the print-to-file printer\n";
  return G_SOURCE_REMOVE;
}

}  // namespace

void Engine::Impl::install_test_print(WebKitUserContentManager* content) {
  if (test_print_to.empty()) return;
  WebKitUserScript* script = webkit_user_script_new(kTestPrintScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

gboolean Engine::Impl::on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  impl->rest_watchdog_while(operation);
  if (!impl->test_print_to.empty()) impl->print_to_test_file(operation);
  // WebKit goes on with the print dialog for the frame that asked.
  return FALSE;
}

// The operation lives until the print is sent, or ends at once when the dialog is cancelled.
void Engine::Impl::rest_watchdog_while(WebKitPrintOperation* operation) {
  ++prints_under_way;
  ping_sent_at = 0;
  g_object_weak_ref(
      G_OBJECT(operation),
      [](gpointer data, GObject*) {
        auto* impl = static_cast<Impl*>(data);
        --impl->prints_under_way;
        impl->ping_sent_at = 0;
      },
      this);
}

void Engine::Impl::print_to_test_file(WebKitPrintOperation* operation) {
  const std::string printer = file_printer_name();
  auto* job = new TestPrint{test_print_to + ".partial", test_print_to};
  gchar* uri = g_filename_to_uri(job->partial.c_str(), nullptr, nullptr);
  if (printer.empty() || !uri) {
    std::cerr << "print to " << test_print_to << ": no print-to-file printer or a bad file name\n";
    g_free(uri);
    delete job;
    return;
  }
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, printer.c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  g_object_set_data_full(G_OBJECT(operation), kTestPrintKey, job,
                         [](gpointer p) { delete static_cast<TestPrint*>(p); });
  g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
                     std::cerr << "print to " << static_cast<TestPrint*>(data)->target
                               << " failed: " << (error ? error->message : "") << "\n";
                   }),
                   job);
  g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) {
                     auto* done = static_cast<TestPrint*>(data);
                     if (std::rename(done->partial.c_str(), done->target.c_str()) != 0) {
                       std::cerr << "print to " << done->target << ": nothing was printed\n";
                     }
                   }),
                   job);
  // The dialog runs when this handler returns; the timer is served by its loop.
  g_timeout_add_full(G_PRIORITY_DEFAULT, kDialogPollMs, &answer_print_dialog, g_object_ref(operation), g_object_unref);
}

}  // namespace shell
