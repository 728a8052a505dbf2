#pragma once
// The page's dialog requests as plain records, the type filters as case-insensitive globs, and
// the scripted answers that stand in for a person in automation mode.
#include <optional>
#include <string>
#include <vector>

#include "page_api/args.hpp"
#include "shell/json.hpp"

namespace shell::page_api {

struct DialogFilter {
  std::string name;
  std::vector<std::string> patterns;  // globs such as "*.[pP][nN][gG]"
};

struct OpenDialogRequest {
  std::string title;
  std::vector<DialogFilter> filters;
  bool multiple = false;
  bool directory = false;
  std::string default_path;
};

struct SaveDialogRequest {
  std::string title;
  std::vector<DialogFilter> filters;
  std::string default_path;
};

enum class MessageKind { Info, Warning, Error };
enum class MessageButtons { Ok, YesNo, OkCancel };

struct MessageDialogRequest {
  std::string message;
  std::string title;
  MessageKind kind = MessageKind::Info;
  MessageButtons buttons = MessageButtons::Ok;
  std::string ok_label;
  std::string cancel_label;
};

// "png" or ".PNG" -> "*.[pP][nN][gG]"; "*" -> "*". Glob metacharacters in an extension match
// only themselves.
std::string extension_glob(const std::string& extension);

OpenDialogRequest parse_open_request(const Args& args);
SaveDialogRequest parse_save_request(const Args& args);
MessageDialogRequest parse_message_request(const Args& args, MessageButtons buttons);

// The answer a dialog resolves with, as the page sees it: open -> path, list of paths or null;
// save -> path or null; message -> null; ask/confirm -> boolean.
json open_answer(const std::vector<std::string>& paths, bool multiple);

// Automation mode only (QUILLO_AUTOMATION=1 and QUILLO_TEST_DIALOG_ANSWERS naming a file):
// the file holds a JSON array of {"dialog": "open"|"save"|"message"|"ask"|"confirm",
// "answer": <value>}; each dialog takes the first entry and the file is rewritten without it.
// Returns nullopt when no scripted answers are configured; throws CallError when the queue is
// empty, malformed, or its next entry is for another dialog.
std::optional<json> take_scripted_answer(const std::string& command, const std::string& dialog);

// Automation mode only: appends {"dialog", "request"} as one line to QUILLO_TEST_DIALOG_LOG.
void log_dialog_request(const std::string& dialog, const json& request);

bool automation_mode();

}  // namespace shell::page_api
