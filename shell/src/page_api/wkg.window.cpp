// Queries of window "main" and its title setter. Positions and sizes are physical pixels
// (logical pixels times the scale factor), as the page's client expects.
#include <gtk/gtk.h>

#include <cstring>
#include <string_view>

#include "page_api/text.hpp"
#include "page_api/wkg.calls.hpp"
#include "wkg.main_window.hpp"

namespace shell::page_api {

namespace {

// The code after a call uses the pointer unchecked, so a missing window has to end the command
// here.
GtkWindow* require_window(const Args& args) {
  GtkWindow* win = wkg::main_window();
  if (!win) fail(args.command(), "the window is not open");
  return win;
}

// GTK and GDK report logical pixels; x = 100 at scale 2 becomes 200.
json position(int x, int y, int scale) { return {{"x", x * scale}, {"y", y * scale}}; }
json size(int w, int h, int scale) { return {{"width", w * scale}, {"height", h * scale}}; }

json monitor_json(GdkMonitor* monitor) {
  // No monitor becomes JSON null, which lets query pass on a failed lookup as it is.
  if (!monitor) return nullptr;
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  // The model may be unknown and is then null. A 1920x1080 geometry at scale 2 is reported as
  // 3840x2160.
  return {{"name", model ? json(to_valid_utf8(model)) : json(nullptr)},
          {"position", position(r.x, r.y, scale)},
          {"size", size(r.width, r.height, scale)},
          {"scaleFactor", static_cast<double>(scale)}};
}

// A window that is not realized has no GdkWindow. The empty mask then makes the fullscreen,
// minimized and maximized queries all answer false.
GdkWindowState state_of(GtkWindow* win) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(win));
  return gdk ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

std::string theme_of(GtkWindow* win) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(win));
  gboolean prefer_dark = FALSE;
  gchar* theme = nullptr;
  // g_object_get hands out a newly allocated copy of the theme name, hence the g_free below; the
  // argument list must end with nullptr.
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme, nullptr);
  // Either sign is enough: "Adwaita-dark" counts as dark even when the preference is off. The
  // suffix match is case-sensitive.
  const bool dark = prefer_dark || (theme && (g_str_has_suffix(theme, "-dark") || g_str_has_suffix(theme, ":dark")));
  g_free(theme);
  return dark ? "dark" : "light";
}

// Maps a query name, without its "window." prefix, to a JSON value. The names are compared one
// after another, and one that matches nothing reaches the fail at the end.
json query(const Args& args, GtkWindow* win, std::string_view name) {
  GtkWidget* widget = GTK_WIDGET(win);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  GdkDisplay* display = gtk_widget_get_display(widget);
  const int scale = gtk_widget_get_scale_factor(widget);
  if (name == "scaleFactor") return static_cast<double>(scale);
  if (name == "innerPosition") {
    // These zeros are the answer while the window has no GdkWindow.
    int x = 0, y = 0;
    if (gdk) gdk_window_get_origin(gdk, &x, &y);
    return position(x, y, scale);
  }
  if (name == "outerPosition" || name == "outerSize") {
    GdkRectangle r{0, 0, 0, 0};
    // Frame extents include the window manager's decorations, unlike the origin and size used for
    // the inner queries.
    if (gdk) gdk_window_get_frame_extents(gdk, &r);
    return name == "outerPosition" ? position(r.x, r.y, scale) : size(r.width, r.height, scale);
  }
  if (name == "innerSize") {
    int w = 0, h = 0;
    gtk_window_get_size(win, &w, &h);
    return size(w, h, scale);
  }
  if (name == "isFullscreen") return (state_of(win) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  if (name == "isMinimized") return (state_of(win) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  if (name == "isMaximized") return (state_of(win) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  if (name == "isFocused") return gtk_window_is_active(win) != FALSE;
  if (name == "isDecorated") return gtk_window_get_decorated(win) != FALSE;
  // GTK has one resizable flag, and it answers both questions.
  if (name == "isResizable" || name == "isMaximizable") return gtk_window_get_resizable(win) != FALSE;
  if (name == "isMinimizable") return true;  // GTK windows can always be iconified
  if (name == "isClosable") return gtk_window_get_deletable(win) != FALSE;
  if (name == "isVisible") return gtk_widget_get_visible(widget) != FALSE;
  if (name == "title") {
    const char* title = gtk_window_get_title(win);
    return to_valid_utf8(title ? title : "");
  }
  // The lookup needs a realized window; before that the answer is null.
  if (name == "currentMonitor")
    return gdk ? monitor_json(gdk_display_get_monitor_at_window(display, gdk)) : json(nullptr);
  if (name == "primaryMonitor") {
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    // Some display backends name no primary monitor, so the first one stands in. With no monitors
    // at all the pointer stays null and the answer is JSON null.
    if (!primary && gdk_display_get_n_monitors(display) > 0) primary = gdk_display_get_monitor(display, 0);
    return monitor_json(primary);
  }
  if (name == "availableMonitors") {
    json list = json::array();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    }
    return list;
  }
  if (name == "theme") return theme_of(win);
  fail(args.command(), "unknown window query");
}

}  // namespace

// The command name itself selects the query: "window.title" loses its first seven characters and
// becomes "title". A command shorter than the prefix would make substr throw.
void window_query(const Args& args, const std::shared_ptr<CallEnv>&, AppHandle&, Responder reply) {
  GtkWindow* win = require_window(args);
  reply.resolve(query(args, win, std::string_view(args.command()).substr(std::strlen("window."))));
}

void window_set_title(const Args& args, const std::shared_ptr<CallEnv>&, AppHandle&, Responder reply) {
  const std::string title = args.string("title");
  // require_window runs before the title is set, so a closed window fails the call and nothing is
  // resolved.
  gtk_window_set_title(require_window(args), title.c_str());
  reply.resolve(nullptr);
}

}  // namespace shell::page_api
