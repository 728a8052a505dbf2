#pragma once
// The page bridge's wire format, both ways.
//
// Page -> native: one text per message, the per-launch secret followed by the JSON text
// {"id", "command", "args"}, posted to the script message handler. The handler is visible to
// every frame, so a message that does not start with the secret is dropped unanswered, before
// anything of it is parsed: answering it would let a frame settle (reject) the workbench page's
// own pending calls by guessing their ids, and parsing it would let a frame stall the shell.
//
// Native -> page: a script calling the bridge's delivery function with a batch of answers and
// events in the order they were issued.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.hpp"

namespace shell {

// Bigger messages are refused unparsed (the page's side refuses them before posting, too). The
// largest calls the pages make are file writes: binary exports go as base64 (4/3 of their size),
// backups and canvas files as text, all well below this.
inline constexpr size_t kMaxBridgeMessageBytes = 64u * 1024u * 1024u;

// Name of the script message handler (window.webkit.messageHandlers.<name>).
inline constexpr std::string_view kBridgeHandlerName = "quillo";

// Sent by the bridge (unanswered, id 0) right before the workbench page reads the clipboard.
inline constexpr std::string_view kClipboardReadCommand = "__shell.clipboardRead";
// Posted by the bridge once it is installed in a new page: events emitted while a page loads
// are held until then, so an event sent right after start (a file to open) is not lost.
inline constexpr std::string_view kBridgeReadyCommand = "__shell.bridgeReady";

// Sent to the page loaded after its web process was ended (a crash, the memory limit, or a hang
// the shell's watchdog ended), with {"reason": "crashed" | "memory" | "unresponsive"}.
inline constexpr std::string_view kWebProcessRestartedEvent = "web-process-restarted";
// Where a download of the page was stored, {"suggestedName", "path"}, or why it was not,
// {"suggestedName", "error"}.
inline constexpr std::string_view kDownloadFinishedEvent = "download-finished";
inline constexpr std::string_view kDownloadFailedEvent = "download-failed";

struct BridgeRequest {
  uint64_t id = 0;
  std::string command;
  json args;  // always an object
};

struct DecodedMessage {
  std::optional<BridgeRequest> request;
  // When `request` is empty: why. `reply_id` is set when the sender proved the secret, so
  // the refusal can be answered to it.
  std::string error;
  std::optional<uint64_t> reply_id;
};

DecodedMessage decode_bridge_message(std::string_view text, std::string_view secret);

// Whether `text` starts with the (non-empty) secret; constant time over the secret's length.
bool starts_with_secret(std::string_view text, std::string_view secret);

struct PageDelivery {
  enum class Kind { Answer, Event } kind = Kind::Event;
  uint64_t id = 0;    // Answer
  bool ok = true;     // Answer: resolve or reject
  std::string event;  // Event
  json payload;
  uint64_t page = 0;  // Answer: the page load that asked (a reloaded page must not get it)
};

// A script delivering `batch` to the bridge in order; a page without the bridge ignores it.
std::string delivery_script(const std::vector<PageDelivery>& batch);

// The user script defining window.__QUILLO__ in the top frame of quillo://app/ pages.
// `file_secret` is the local-file URLs' own secret (a leaked file URL must not give the bridge).
std::string bridge_user_script(std::string_view secret, std::string_view file_secret);

}  // namespace shell
