/*
 * Turns bridge traffic between the page and native code into text and back. The user script gives
 * the page its calls and posts each one as the secret followed by a JSON object; decoding checks
 * that text and yields either a request or an error, with the id to answer when one is known.
 * Answers and events travel the other way in batches, as a script that calls the function the user
 * script installed. The array shapes written here and read in the script's `deliver` must change
 * together, as must the message layout that `invoke` writes and the decoder reads.
 */
#include "bridge_protocol.hpp"

#include <charconv>

#include "asset_server.hpp"
#include "script_json.hpp"
#include "secret.hpp"

namespace shell {
namespace {

// The page's bridge writes the id first, so a message too large or too broken to parse can still
// be refused to its sender, once the sender has proved the secret.
std::optional<uint64_t> id_from_prefix(std::string_view body) {
  // Matches the exact bytes `JSON.stringify` gives for an object whose first key is `id`, so
  // `invoke` must keep that key first.
  constexpr std::string_view kHead = R"({"id":)";
  if (body.substr(0, kHead.size()) != kHead) return std::nullopt;
  body.remove_prefix(kHead.size());
  uint64_t id = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), id);
  // The comma proves the number is complete: `{"id":7,` gives 7, while `{"id":12` at the end of
  // the text could be a longer id cut short, and `{"id":1.5,` stops at the dot. Both give nullopt.
  if (ec != std::errc() || end == body.data() || end == body.data() + body.size() || *end != ',') return std::nullopt;
  return id;
}

// `request` stays unset, which marks the message as refused. Without a `reply_id` there is no page
// call to reject.
DecodedMessage refusal(std::string error, std::optional<uint64_t> reply_id = std::nullopt) {
  DecodedMessage out;
  out.error = std::move(error);
  out.reply_id = reply_id;
  return out;
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// expanded again and the loop ends. `from` must not be empty.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

// An empty secret matches nothing; otherwise every text would start with it. The length test
// ensures that two strings of equal size are compared.
bool starts_with_secret(std::string_view text, std::string_view secret) {
  return !secret.empty() && text.size() >= secret.size() && secrets_equal(text.substr(0, secret.size()), secret);
}

DecodedMessage decode_bridge_message(std::string_view text, std::string_view secret) {
  // The secret first, in constant time, before the size or the JSON of the text is looked at.
  if (!starts_with_secret(text, secret)) return refusal("the bridge message does not carry the launch secret");
  const std::string_view body = text.substr(secret.size());
  // The limit covers the secret as well, as the script's own check does. The script counts UTF-16
  // units and this counts bytes, so a message with many non-ASCII characters can pass there and
  // still be refused here; the id read from the prefix then lets the page's promise reject.
  if (text.size() > kMaxBridgeMessageBytes) return refusal("the bridge message is too large", id_from_prefix(body));
  json message = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded()) return refusal("the bridge message is not valid JSON", id_from_prefix(body));
  if (!message.is_object()) return refusal("the bridge message is not a JSON object", id_from_prefix(body));
  const auto id = message.find("id");
  // Negative, fractional and text ids are refused with no id to answer. Zero passes: the script
  // uses it for its own announcements, and since `invoke` counts from 1, an answer to 0 finds no
  // pending call and is dropped.
  if (id == message.end() || !id->is_number_unsigned()) return refusal("the bridge message has no id");
  const uint64_t reply_id = id->get<uint64_t>();
  const auto command = message.find("command");
  if (command == message.end() || !command->is_string() || command->get_ref<const std::string&>().empty()) {
    return refusal("the bridge message names no command", reply_id);
  }
  BridgeRequest request;
  request.id = reply_id;
  request.command = command->get<std::string>();
  const auto args = message.find("args");
  // `invoke` sends `{}` for undefined args but passes null through, so both a missing and a null
  // value become an empty object here. A command handler therefore gets an object in every case.
  if (args == message.end() || args->is_null()) {
    request.args = json::object();
  } else if (args->is_object()) {
    request.args = std::move(*args);
  } else {
    return refusal("invalid args for command `" + request.command + "`: expected a JSON object", reply_id);
  }
  DecodedMessage out;
  out.request = std::move(request);
  return out;
}

std::string delivery_script(const std::vector<PageDelivery>& batch) {
  // The batch goes as JSON text in a string literal, which the page parses with JSON.parse: a
  // script of one string costs the page a scan, where the same data as a literal would be
  // compiled (an array, an object and strings per item). Invalid UTF-8 from native code becomes
  // U+FFFD.
  size_t size = 16;
  for (const auto& item : batch) size += 48 + item.event.size() * 6 + script_json_size(item.payload);
  std::string text;
  text.reserve(size);
  text += '[';
  // Tells whether item `b` continues the run that item `a` belongs to; `a` must be an event. The
  // bounds test comes first because callers pass `i + 1`, which is past the end for the last item.
  const auto same_event = [&batch](size_t a, size_t b) {
    return b < batch.size() && batch[b].kind == PageDelivery::Kind::Event && batch[b].event == batch[a].event;
  };
  for (size_t i = 0; i < batch.size(); ++i) {
    const PageDelivery& item = batch[i];
    if (i > 0) text += ',';
    if (item.kind == PageDelivery::Kind::Answer) {
      // The flag decides whether the page resolves or rejects the pending promise with the
      // payload.
      text += "[0,";
      text += std::to_string(item.id);
      text += item.ok ? ",true," : ",false,";
      append_script_json(text, item.payload);
    } else if (!same_event(i, i + 1)) {
      text += "[1,";
      append_script_json(text, json(item.event));
      text += ',';
      append_script_json(text, item.payload);
    } else {
      // A run of one event (a step's output lines) names it once: for short lines a quarter
      // of the text, and an array and a string per line, fewer for the page to read.
      text += "[2,";
      append_script_json(text, json(item.event));
      text += ",[";
      append_script_json(text, item.payload);
      // Advances the outer index too, so that loop continues behind the run. With two `log` events
      // and then an answer to call 5, `i` goes from 0 to 1 here and the batch reads
      // `[[2,"log",[a,b]],[0,5,true,x]]`. An answer in between ends a run, which keeps the order
      // of issue.
      for (; same_event(i, i + 1); ++i) {
        text += ',';
        append_script_json(text, batch[i + 1].payload);
      }
      text += ']';
    }
    text += ']';
  }
  text += ']';
  // The `&&` test makes the script do nothing, rather than throw, in a document where the bridge
  // did not install itself.
  constexpr std::string_view kHead = "window.__QUILLO_DELIVER__&&window.__QUILLO_DELIVER__(";
  // The script's own value is not wanted; `void 0` keeps the web view from serialising one.
  constexpr std::string_view kTail = ");void 0;";
  // One allocation for the whole script: answers can be megabytes.
  std::string script;
  // An eighth on top allows for characters that need escaping inside the quotes, and 2 for the
  // quotes themselves. Text with more escapes just makes the string grow.
  script.reserve(kHead.size() + text.size() + text.size() / 8 + 2 + kTail.size());
  script += kHead;
  append_single_quoted(script, text);
  script += kTail;
  return script;
}

// Builds the page's half of the bridge. `invoke` stores a promise's callbacks in `pending` under a
// fresh id before posting, so the answer has an entry to find; `deliver` removes the entry as it
// settles the promise, so a second answer is ignored. Events gathered ahead of an answer are
// queued before that promise settles, which keeps their order. An event nobody listens for is
// held, up to 64 payloads with the oldest dropped first, until the first `listen` call takes them.
// The `@NAME@` marks are filled in at the end.
std::string bridge_user_script(std::string_view secret, std::string_view file_secret) {
  // Runs at document start, before any page script, so the handler and the JSON functions it
  // captures are the web view's own.
  std::string script = R"JS((function () {
  'use strict';
  if (window.top !== window || location.protocol !== 'quillo:' || location.host !== 'app') return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers['@HANDLER@'];
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var secret = '@SECRET@';
  var fileUrlPrefix = '@FILE_PREFIX@';
  var maxLength = @MAX_LENGTH@;
  var pending = new Map();
  var listeners = new Map();
  // Events that arrived before anyone listened for them, delivered to the first listener: the
  // page mounts its listeners a little after it starts (bounded per event).
  var unheard = new Map();
  var maxUnheard = 64;
  var nextId = 1;

  function errorText(e) {
    return e instanceof Error ? e.message : String(e);
  }

  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      if (typeof command !== 'string' || command === '') {
        reject('the bridge message names no command');
        return;
      }
      var id = nextId++;
      var text;
      try {
        text = secret + stringify({ id: id, command: command, args: args === undefined ? {} : args });
      } catch (e) {
        reject('invalid args for command `' + command + '`: ' + errorText(e));
        return;
      }
      if (text.length > maxLength) {
        reject('the bridge message is too large');
        return;
      }
      pending.set(id, { resolve: resolve, reject: reject });
      try {
        post(text);
      } catch (e) {
        pending.delete(id);
        reject(errorText(e));
      }
    });
  }

  function listen(event, handler) {
    if (typeof handler !== 'function') return Promise.reject('the event handler is not a function');
    var entry = { handler: handler };
    var list = listeners.get(event);
    if (!list) listeners.set(event, (list = []));
    list.push(entry);
    var early = unheard.get(event);
    if (early) {
      unheard.delete(event);
      queueMicrotask(function () {
        early.forEach(function (payload) {
          call(entry, event, payload);
        });
      });
    }
    return Promise.resolve(function unlisten() {
      var current = listeners.get(event);
      if (!current) return;
      var at = current.indexOf(entry);
      if (at >= 0) current.splice(at, 1);
      if (current.length === 0) listeners.delete(event);
    });
  }

  // Events run as microtasks, like the promise reactions of answers, so a page sees answers
  // and events in the order the native side issued them. A run of events between two answers
  // shares one microtask: nothing can run between them that would not also have run after them
  // (all of a batch is queued at once), and a microtask per event costs more than the listener.
  function dispatchAll(events) {
    queueMicrotask(function () {
      for (var i = 0; i < events.length; i++) {
        var item = events[i];
        if (item[0] === 1) {
          dispatch(item[1], item[2]);
        } else {
          for (var j = 0; j < item[2].length; j++) dispatch(item[1], item[2][j]);
        }
      }
    });
  }

  function dispatch(event, payload) {
    var list = listeners.get(event);
    if (!list) {
      var held = unheard.get(event);
      if (!held) unheard.set(event, (held = []));
      if (held.length === maxUnheard) held.shift();
      held.push(payload);
      return;
    }
    if (list.length === 1) {
      call(list[0], event, payload);
      return;
    }
    list.slice().forEach(function (entry) {
      call(entry, event, payload);
    });
  }

  function call(entry, event, payload) {
    try {
      entry.handler({ event: event, payload: payload });
    } catch (e) {
      console.error(e);
    }
  }

  // `text` is the JSON text of a batch: [0, id, ok, answer], [1, event, payload] and
  // [2, event, [payload, ...]] (a run of one event) items.
  function deliver(text) {
    var batch = parse(text);
    var events = [];
    for (var i = 0; i < batch.length; i++) {
      var item = batch[i];
      if (item[0] === 0) {
        if (events.length > 0) {
          dispatchAll(events);
          events = [];
        }
        var call = pending.get(item[1]);
        if (!call) continue;
        pending.delete(item[1]);
        if (item[2]) call.resolve(item[3]);
        else call.reject(item[3]);
      } else {
        events.push(item);
      }
    }
    if (events.length > 0) dispatchAll(events);
  }

  function convertFileSrc(path) {
    return fileUrlPrefix + encodeURIComponent(String(path));
  }

  // The web view asks the shell before it lets a page read what another program copied, and
  // it cannot say which frame asks. The workbench page announces its own reads first, so
  // the shell grants exactly those (see kClipboardReadCommand).
  var clipboard = navigator.clipboard;
  if (clipboard) {
    ['readText', 'read'].forEach(function (name) {
      var original = clipboard[name];
      if (typeof original !== 'function') return;
      Object.defineProperty(clipboard, name, {
        value: function () {
          try {
            post(secret + stringify({ id: 0, command: '@CLIPBOARD_READ@', args: {} }));
          } catch (e) {}
          return original.apply(clipboard, arguments);
        },
      });
    });
  }

  Object.defineProperty(window, '__QUILLO_DELIVER__', { value: deliver });
  try {
    post(secret + stringify({ id: 0, command: '@BRIDGE_READY@', args: {} }));
  } catch (e) {}
  Object.defineProperty(window, '__QUILLO__', {
    value: Object.freeze({ invoke: invoke, listen: listen, convertFileSrc: convertFileSrc }),
    enumerable: true,
  });
})();
)JS";
  // Must be the name under which the native side registers its message handler: if the page finds
  // none, the script returns early and `window.__QUILLO__` is never defined.
  replace_all(script, "@HANDLER@", kBridgeHandlerName);
  // The values go into single-quoted JavaScript literals without escaping, so neither secret may
  // hold a quote, a backslash or a line break.
  replace_all(script, "@SECRET@", secret);
  replace_all(script, "@CLIPBOARD_READ@", kClipboardReadCommand);
  // Posted after `__QUILLO_DELIVER__` is defined, so a batch sent in response to it finds its
  // receiver. Moving the post earlier would let the guard in the delivery script drop that batch
  // silently.
  replace_all(script, "@BRIDGE_READY@", kBridgeReadyCommand);
  // `convertFileSrc` returns URLs with this prefix to page code, which can therefore read
  // `file_secret`. That is why it is a separate value from the bridge secret, which the script
  // puts only into the messages it posts.
  replace_all(script, "@FILE_PREFIX@", local_file_url_prefix(file_secret));
  // Stands outside quotes in the script, so it must be a plain number. Using the decoder's own
  // constant keeps the two limits in step.
  replace_all(script, "@MAX_LENGTH@", std::to_string(kMaxBridgeMessageBytes));
  return script;
}

}  // namespace shell
