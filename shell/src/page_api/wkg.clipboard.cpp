// Clipboard text through GTK's CLIPBOARD selection.
#include <gtk/gtk.h>

#include "page_api/text.hpp"
#include "page_api/wkg.calls.hpp"

namespace shell::page_api {

namespace {

GtkClipboard* require_clipboard(const Args& args) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) fail(args.command(), "no display, so no clipboard");
  return gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
}

// Takes back the Responder that clipboard_read_text put on the heap and frees it on return. GTK
// passes a null text when the clipboard holds none, and the page then gets null.
void on_text(GtkClipboard*, const gchar* text, gpointer data) {
  std::unique_ptr<Responder> reply(static_cast<Responder*>(data));
  reply->resolve(text ? json(to_valid_utf8(text)) : json(nullptr));
}

}  // namespace

void clipboard_read_text(const Args& args, const std::shared_ptr<CallEnv>&, AppHandle&, Responder reply) {
  // The text may arrive only after this function has returned, so the reply has to outlive it on
  // the heap.
  gtk_clipboard_request_text(require_clipboard(args), on_text, new Responder(std::move(reply)));
}

void clipboard_write_text(const Args& args, const std::shared_ptr<CallEnv>&, AppHandle&, Responder reply) {
  const std::string text = args.string("text");
  // GTK makes its own copy, so the local string may go.
  gtk_clipboard_set_text(require_clipboard(args), text.data(), static_cast<gint>(text.size()));
  reply.resolve(nullptr);
}

}  // namespace shell::page_api
