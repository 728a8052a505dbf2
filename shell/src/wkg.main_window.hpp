#pragma once
// Access to window "main" for the GTK-backed page-API modules (dialogs, window queries,
// clipboard). Main thread only; null before the window exists.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace shell::wkg {

GtkWindow* main_window();
WebKitWebView* main_web_view();

}  // namespace shell::wkg
