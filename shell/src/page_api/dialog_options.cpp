/*
 * Turns the arguments of the dialog calls into request records, and the chosen paths back into the
 * JSON that the page receives. The parse functions only read and check, so a bad argument fails
 * the call before any dialog is involved. In automation mode, answers can be taken from a queue
 * file and requests appended to a log file. Both files are named by environment variables and
 * guarded by one mutex.
 */
#include "page_api/dialog_options.hpp"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace shell::page_api {

namespace {

// Unset and empty variables look alike to the callers, which treat both as not configured.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Absent or null filters give an empty list, while one malformed filter fails the whole call. A
// missing or non-string name is tolerated and leaves the filter's name empty.
std::vector<DialogFilter> parse_filters(const Args& args) {
  std::vector<DialogFilter> out;
  const json* filters = args.find("filters");
  if (!filters) return out;
  if (!filters->is_array()) args.invalid("filters", "expected an array of {name, extensions}");
  for (const json& f : *filters) {
    // The order of the tests matters: indexing a const json object with a missing key is
    // undefined, so contains has to come before the lookup.
    if (!f.is_object() || !f.contains("extensions") || !f["extensions"].is_array()) {
      args.invalid("filters", "expected an array of {name, extensions}");
    }
    DialogFilter filter;
    if (f.contains("name") && f["name"].is_string()) filter.name = f["name"].get<std::string>();
    for (const json& ext : f["extensions"]) {
      if (!ext.is_string()) args.invalid("filters", "extensions must be strings");
      filter.patterns.push_back(extension_glob(ext.get<std::string>()));
    }
    out.push_back(std::move(filter));
  }
  return out;
}

// A function-local static is created at first use, so it is ready whenever the first dialog call
// arrives.
std::mutex& scripted_mutex() {
  static std::mutex m;
  return m;
}

}  // namespace

// Only the exact value "1" switches the mode on; "true" or "yes" leave it off.
bool automation_mode() { return env("QUILLO_AUTOMATION") == "1"; }

// Leading dots are dropped first, so ".tar.gz" becomes "*.[tT][aA][rR].[gG][zZ]" and "7z" becomes
// "*.7[zZ]". An extension that is empty or consists only of dots ends up as "*", which matches
// every name.
std::string extension_glob(const std::string& extension) {
  std::string ext = extension;
  while (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  if (ext.empty() || ext == "*") return "*";
  std::string glob = "*.";
  for (const char ch : ext) {
    // The character functions are undefined for negative values, which a plain char can hold for
    // bytes above 127.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalpha(c)) {
      glob += '[';
      glob += static_cast<char>(std::tolower(c));
      glob += static_cast<char>(std::toupper(c));
      glob += ']';
    } else if (ch == '*' || ch == '?' || ch == '[' || ch == ']' || ch == '\\') {
      glob += '[';
      glob += ch;
      glob += ']';
    } else {
      glob += ch;
    }
  }
  return glob;
}

OpenDialogRequest parse_open_request(const Args& args) {
  OpenDialogRequest r;
  r.title = args.optional_string("title").value_or("");
  r.filters = parse_filters(args);
  r.multiple = args.flag("multiple");
  r.directory = args.flag("directory");
  r.default_path = args.optional_string("defaultPath").value_or("");
  return r;
}

SaveDialogRequest parse_save_request(const Args& args) {
  SaveDialogRequest r;
  r.title = args.optional_string("title").value_or("");
  r.filters = parse_filters(args);
  r.default_path = args.optional_string("defaultPath").value_or("");
  return r;
}

// The buttons come from the calling handler, not from the page. An absent kind means "info", but
// an unknown one fails the call instead of falling back. Labels the page left out stay empty.
MessageDialogRequest parse_message_request(const Args& args, MessageButtons buttons) {
  MessageDialogRequest r;
  r.message = args.string("message");
  r.title = args.optional_string("title").value_or("");
  const std::string kind = args.optional_string("kind").value_or("info");
  if (kind == "info") {
    r.kind = MessageKind::Info;
  } else if (kind == "warning") {
    r.kind = MessageKind::Warning;
  } else if (kind == "error") {
    r.kind = MessageKind::Error;
  } else {
    args.invalid("kind", "expected \"info\", \"warning\" or \"error\"");
  }
  r.buttons = buttons;
  r.ok_label = args.optional_string("okLabel").value_or("");
  r.cancel_label = args.optional_string("cancelLabel").value_or("");
  return r;
}

// The shape depends on the request, not on the number of paths: with multiple set, one chosen file
// still gives a list of one. No path at all gives null in both cases.
json open_answer(const std::vector<std::string>& paths, bool multiple) {
  if (paths.empty()) return nullptr;
  if (!multiple) return paths.front();
  json list = json::array();
  for (const std::string& p : paths) list.push_back(p);
  return list;
}

// Nullopt means that no script is configured, whereas a scripted null comes back as an optional
// that holds JSON null. Callers must keep the two apart.
std::optional<json> take_scripted_answer(const std::string& command, const std::string& dialog) {
  if (!automation_mode()) return std::nullopt;
  const std::string file = env("QUILLO_TEST_DIALOG_ANSWERS");
  if (file.empty()) return std::nullopt;
  // Held from the read to the rewrite, so that two dialogs in this process cannot take the same
  // entry.
  std::lock_guard lock(scripted_mutex());
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The false argument turns exceptions off, so bad text yields a discarded value, which the next
  // test reports along with a file that could not be opened.
  const json queue = json::parse(text.str(), nullptr, false);
  if (!in || queue.is_discarded() || !queue.is_array()) {
    fail(command, "scripted dialog answers in " + file + " are not a JSON array");
  }
  if (queue.empty()) fail(command, "no scripted dialog answer left in " + file);
  const json& next = queue.front();
  // This check comes before the rewrite, so an entry meant for another dialog stays in the queue.
  if (!next.is_object() || next.value("dialog", "") != dialog) {
    fail(command, "the next scripted dialog answer is not for the " + dialog + " dialog: " + next.dump());
  }
  json rest = json::array();
  for (std::size_t i = 1; i < queue.size(); ++i) rest.push_back(queue[i]);
  // The temporary stream is flushed and closed at the end of this statement, while the lock is
  // still held.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << rest.dump();
  return next.contains("answer") ? next["answer"] : json(nullptr);
}

// Each request is added as one line, because dump without an indent writes no line breaks and
// escapes those inside strings.
void log_dialog_request(const std::string& dialog, const json& request) {
  if (!automation_mode()) return;
  const std::string file = env("QUILLO_TEST_DIALOG_LOG");
  if (file.empty()) return;
  std::lock_guard lock(scripted_mutex());
  std::ofstream(file, std::ios::binary | std::ios::app)
      << json{{"dialog", dialog}, {"request", request}}.dump() << "\n";
}

}  // namespace shell::page_api
