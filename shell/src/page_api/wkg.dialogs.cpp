// Open, save and message dialogs. Each is modal to window "main" and answers from its
// "response" signal, so the main loop keeps running while the dialog is up.
#include <gtk/gtk.h>

#include <filesystem>

#include "page_api/dialog_options.hpp"
#include "page_api/text.hpp"
#include "page_api/wkg.calls.hpp"
#include "wkg.main_window.hpp"

namespace shell::page_api {

namespace {

namespace fs = std::filesystem;

// Called after the scripted answers have been tried, so those work without a display.
void require_display(const Args& args) {
  if (!gdk_display_get_default()) fail(args.command(), "no display to show a dialog on");
}

// A label from the page is shown as written: underscores are not mnemonics.
std::string literal_label(const std::string& label) {
  // GTK shows a doubled underscore as a single plain one: "save_as" is passed as "save__as".
  std::string out;
  for (const char c : label) {
    out += c;
    if (c == '_') out += '_';
  }
  return out;
}

void add_filters(GtkFileChooser* chooser, const std::vector<DialogFilter>& filters) {
  for (const DialogFilter& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    // A filter without a name is shown by its patterns, such as "*.png, *.jpg".
    std::string name = f.name;
    if (name.empty()) {
      for (const std::string& p : f.patterns) name += (name.empty() ? "" : ", ") + p;
    }
    gtk_file_filter_set_name(filter, name.c_str());
    for (const std::string& pattern : f.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* list = gtk_file_chooser_get_filenames(chooser);
  for (GSList* it = list; it; it = it->next) {
    paths.push_back(to_valid_utf8(static_cast<const char*>(it->data)));
  }
  // The list and its strings belong to the caller, so both are freed once the paths are copied
  // out.
  g_slist_free_full(list, g_free);
  return paths;
}

// The page may now reach what the person chose (for the home-folder scope of the runtime).
void admit_chosen(CallEnv& env, const std::vector<std::string>& paths, bool directory) {
  for (const std::string& p : paths) {
    // resolve_links starts from "/" whatever it is given, so a relative "docs" would be admitted
    // as "/docs".
    if (p.empty() || p.front() != '/') continue;
    // The scope compares resolved paths, so the resolved form is the one to admit; a path with a
    // link loop is passed over.
    const auto resolved = resolve_links(fs::path(p).lexically_normal());
    if (!resolved) continue;
    if (directory) {
      env.scope.admit_folder(*resolved);
    } else {
      env.scope.admit_file(*resolved);
    }
  }
}

// Null gives an empty list, the same as a dialog the person cancelled.
std::vector<std::string> scripted_paths(const Args& args, const json& answer) {
  std::vector<std::string> paths;
  if (answer.is_string()) {
    paths.push_back(answer.get<std::string>());
  } else if (answer.is_array()) {
    for (const json& p : answer) {
      if (!p.is_string()) fail(args.command(), "a scripted answer's paths must be strings");
      paths.push_back(p.get<std::string>());
    }
  } else if (!answer.is_null()) {
    fail(args.command(), "a scripted answer must be a path, a list of paths or null");
  }
  return paths;
}

// What the response handler needs after dialog_open has returned. The handler owns it and frees
// it; the shared pointer keeps the call's environment alive until then.
struct OpenState {
  std::shared_ptr<CallEnv> env;
  OpenDialogRequest request;
  Responder reply;
};

void on_open_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<OpenState> state(static_cast<OpenState*>(data));
  std::vector<std::string> paths;
  // With any response but accept, `paths` stays empty: nothing is admitted and the answer is built
  // from no paths.
  if (response == GTK_RESPONSE_ACCEPT) paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
  // Admitted before the reply is resolved, so that the page can use the path as soon as it has the
  // answer.
  admit_chosen(*state->env, paths, state->request.directory);
  state->reply.resolve(open_answer(paths, state->request.multiple));
  // A native chooser is not a widget and its creator holds the reference, so it is released here
  // rather than destroyed.
  g_object_unref(dialog);
}

struct SaveState {
  Responder reply;
};

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<SaveState> state(static_cast<SaveState*>(data));
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
  // The chooser is in save mode and yields at most one path; a cancelled dialog answers null.
  state->reply.resolve(paths.empty() ? json(nullptr) : json(paths.front()));
  g_object_unref(dialog);
}

// One handler serves all three message dialogs, so the button set travels along to tell it how to
// read the response.
struct MessageState {
  MessageButtons buttons;
  Responder reply;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<MessageState> state(static_cast<MessageState*>(data));
  // Closing the dialog by its window frame gives a response that is neither yes nor OK, so a
  // question is answered with false. The dialog with a lone OK answers null however it ends.
  switch (state->buttons) {
    case MessageButtons::Ok:
      state->reply.resolve(nullptr);
      break;
    case MessageButtons::YesNo:
      state->reply.resolve(response == GTK_RESPONSE_YES);
      break;
    case MessageButtons::OkCancel:
      state->reply.resolve(response == GTK_RESPONSE_OK);
      break;
  }
  // GTK itself holds the reference to a top-level window, so the dialog goes by being destroyed,
  // not by an unref.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The common path of message, ask and confirm: `buttons` fixes the labels and the kind of answer,
// `dialog_name` is used for the log and for finding a scripted answer.
void show_message(const Args& args, MessageButtons buttons, const char* dialog_name, Responder reply) {
  const MessageDialogRequest req = parse_message_request(args, buttons);
  log_dialog_request(dialog_name, args.raw());
  if (const auto answer = take_scripted_answer(args.command(), dialog_name)) {
    // With a lone OK there is nothing to choose, so the content of the scripted answer is not
    // looked at.
    if (buttons == MessageButtons::Ok) {
      reply.resolve(nullptr);
    } else if (answer->is_boolean()) {
      reply.resolve(*answer);
    } else {
      fail(args.command(), "a scripted answer must be true or false");
    }
    return;
  }
  require_display(args);
  // An error or warning keeps its own icon; otherwise a lone OK is shown as information and a
  // choice as a question.
  const GtkMessageType type = req.kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                              : req.kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                              : buttons == MessageButtons::Ok    ? GTK_MESSAGE_INFO
                                                                 : GTK_MESSAGE_QUESTION;
  // The message goes in through "%s", so a percent sign in the page's text is not read as a
  // format. No stock buttons are asked for, because labelled ones are added below.
  GtkWidget* dialog = gtk_message_dialog_new(
      wkg::main_window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
      GTK_BUTTONS_NONE, "%s", req.message.c_str());
  if (!req.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), req.title.c_str());
  // The underscore of a fallback label does mark a mnemonic, so only labels from the page are
  // escaped.
  const auto label = [](const std::string& given, const char* fallback) {
    return given.empty() ? std::string(fallback) : literal_label(given);
  };
  GtkDialog* d = GTK_DIALOG(dialog);
  // The response ids must agree with those on_message_response tests. The default response is the
  // one Enter gives, here the accepting button in each case.
  switch (buttons) {
    case MessageButtons::Ok:
      gtk_dialog_add_button(d, label(req.ok_label, "_OK").c_str(), GTK_RESPONSE_OK);
      gtk_dialog_set_default_response(d, GTK_RESPONSE_OK);
      break;
    case MessageButtons::YesNo:
      gtk_dialog_add_button(d, label(req.cancel_label, "_No").c_str(), GTK_RESPONSE_NO);
      gtk_dialog_add_button(d, label(req.ok_label, "_Yes").c_str(), GTK_RESPONSE_YES);
      gtk_dialog_set_default_response(d, GTK_RESPONSE_YES);
      break;
    case MessageButtons::OkCancel:
      gtk_dialog_add_button(d, label(req.cancel_label, "_Cancel").c_str(), GTK_RESPONSE_CANCEL);
      gtk_dialog_add_button(d, label(req.ok_label, "_OK").c_str(), GTK_RESPONSE_OK);
      gtk_dialog_set_default_response(d, GTK_RESPONSE_OK);
      break;
  }
  // From here the handler owns the state, and the reply is answered there; this function returns
  // while the dialog is still up.
  auto* state = new MessageState{buttons, std::move(reply)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), state);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace

void dialog_open(const Args& args, const std::shared_ptr<CallEnv>& env, AppHandle&, Responder reply) {
  const OpenDialogRequest req = parse_open_request(args);
  log_dialog_request("open", args.raw());
  if (const auto answer = take_scripted_answer(args.command(), "open")) {
    const std::vector<std::string> paths = scripted_paths(args, *answer);
    // Scripted paths take the same steps as chosen ones, so they widen the scope too.
    admit_chosen(*env, paths, req.directory);
    reply.resolve(open_answer(paths, req.multiple));
    return;
  }
  require_display(args);
  const GtkFileChooserAction action =
      req.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  const std::string title = !req.title.empty() ? req.title : req.directory ? "Open Folder" : "Open File";
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title.c_str(), wkg::main_window(), action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(chooser, req.multiple);
  // Limits the choice to local files, since the answer is made of file names and not URIs.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (!req.directory) add_filters(chooser, req.filters);
  if (!req.default_path.empty()) {
    std::error_code ec;
    // An existing folder is opened and an existing file is selected in its folder; a path that
    // does not exist is ignored. The error_code forms report a failed lookup as false instead of
    // throwing.
    if (fs::is_directory(req.default_path, ec)) {
      gtk_file_chooser_set_current_folder(chooser, req.default_path.c_str());
    } else if (fs::exists(req.default_path, ec)) {
      gtk_file_chooser_select_filename(chooser, req.default_path.c_str());
    }
  }
  // The request is copied, as the local one is gone by the time the person answers.
  auto* state = new OpenState{env, req, std::move(reply)};
  g_signal_connect(native, "response", G_CALLBACK(on_open_response), state);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

void dialog_save(const Args& args, const std::shared_ptr<CallEnv>&, AppHandle&, Responder reply) {
  const SaveDialogRequest req = parse_save_request(args);
  log_dialog_request("save", args.raw());
  if (const auto answer = take_scripted_answer(args.command(), "save")) {
    if (!answer->is_string() && !answer->is_null()) fail(args.command(), "a scripted answer must be a path or null");
    reply.resolve(*answer);
    return;
  }
  require_display(args);
  const std::string title = req.title.empty() ? "Save File" : req.title;
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title.c_str(), wkg::main_window(), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  // GTK asks before an existing file is chosen, so the page gets a path only after the person has
  // agreed.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  add_filters(chooser, req.filters);
  if (!req.default_path.empty()) {
    std::error_code ec;
    const fs::path proposed(req.default_path);
    // Unlike in dialog_open, the proposed file need not exist. "/home/u/report.pdf" opens
    // "/home/u", if that is a folder, with "report.pdf" filled in; a bare "report.pdf" sets only
    // the name.
    if (fs::is_directory(proposed, ec)) {
      gtk_file_chooser_set_current_folder(chooser, proposed.c_str());
    } else {
      if (proposed.has_parent_path() && fs::is_directory(proposed.parent_path(), ec)) {
        gtk_file_chooser_set_current_folder(chooser, proposed.parent_path().c_str());
      }
      if (proposed.has_filename()) gtk_file_chooser_set_current_name(chooser, proposed.filename().c_str());
    }
  }
  // No request is kept, since the answer depends on the chosen path alone.
  auto* state = new SaveState{std::move(reply)};
  g_signal_connect(native, "response", G_CALLBACK(on_save_response), state);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

void dialog_message(const Args& args, const std::shared_ptr<CallEnv>&, AppHandle&, Responder reply) {
  show_message(args, MessageButtons::Ok, "message", std::move(reply));
}

// Answers true for yes and false for anything else.
void dialog_ask(const Args& args, const std::shared_ptr<CallEnv>&, AppHandle&, Responder reply) {
  show_message(args, MessageButtons::YesNo, "ask", std::move(reply));
}

// Differs from dialog_ask in its buttons and their response ids; the answer is again true or
// false.
void dialog_confirm(const Args& args, const std::shared_ptr<CallEnv>&, AppHandle&, Responder reply) {
  show_message(args, MessageButtons::OkCancel, "confirm", std::move(reply));
}

}  // namespace shell::page_api
