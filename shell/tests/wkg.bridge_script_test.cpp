// Runs the page bridge's user script in JavaScriptCore against a stand-in page, so its promise
// and event ordering is checked without a window.
#include <jsc/jsc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_protocol.hpp"

namespace {

// The two secrets differ in their letter, so a script that put one where the other belongs would
// fail the checks on messages and file URLs.
const std::string kSecret(64, 'c');
const std::string kFileSecret(64, 'f');

// The parts of a page the script touches. `top` and `host` decide whether it installs itself.
std::string stand_in_page(bool top, const char* host) {
  // A bare JavaScriptCore context has no DOM, so the names the script needs are made here. With
  // `top` false, window.top is a fresh object that can't equal window, as in a subframe. readText
  // records how many messages were posted by the time it was called, which lets a test tell which
  // came first.
  return std::string("var posted = [], log = [], pasted = [];\n") +
         "var window = globalThis;\n"
         "window.top = " +
         (top ? "window" : "{}") + ";\n" + "var location = { protocol: 'quillo:', host: '" + host + "' };\n" +
         "var navigator = { clipboard: { readText: function () { pasted.push(posted.length); return "
         "Promise.resolve('t'); } } };\n"
         "var webkit = { messageHandlers: { quillo: { postMessage: function (t) { posted.push(t); } } } };\n"
         "var queueMicrotask = function (f) { Promise.resolve().then(f); };\n"
         "var console = { error: function (e) { log.push('console:' + e); } };\n"
         // The JSON text of a posted message, after the secret it starts with.
         "function body(t) { return JSON.parse(t.slice(" +
         std::to_string(kSecret.size()) + ")); }\n";
}

class BridgeScript : public ::testing::Test {
 protected:
  // Each test gets its own context, so page globals, listeners and call ids don't carry over from
  // one to the next.
  void SetUp() override { context_ = jsc_context_new(); }
  void TearDown() override { g_object_unref(context_); }

  void load(bool top = true, const char* host = "app") {
    run(stand_in_page(top, host));
    // Runs after the page is set up, since the script looks at the frame, the host and the message
    // handler as it installs.
    run(shell::bridge_user_script(kSecret, kFileSecret));
    // An installed bridge announces itself first; the tests below look at what follows.
    if (run("typeof window.__QUILLO__") == "object") {
      // Taken off the front, so posted[0] is the first message the test itself causes. Where the
      // bridge isn't installed, this stays empty.
      ready_message_ = run("posted.shift()");
    }
  }

  std::string ready_message_;

  // Evaluates `code` (microtasks drain before this returns) and gives its value as text.
  std::string run(const std::string& code) {
    JSCValue* value = jsc_context_evaluate(context_, code.c_str(), static_cast<gssize>(code.size()));
    // An exception is recorded as a failure without stopping the test. It is then cleared, because
    // it stays on the context and the next run() would report it again.
    if (JSCException* e = jsc_context_get_exception(context_)) {
      ADD_FAILURE() << jsc_exception_get_message(e) << " in: " << code.substr(0, 200);
      jsc_context_clear_exception(context_);
    }
    // Text as JavaScript's String() gives it: a string comes without quotes, a missing value as
    // "undefined". The caller owns both the text and the value, hence the two releases below.
    char* text = jsc_value_to_string(value);
    std::string out = text ? text : "";
    g_free(text);
    g_object_unref(value);
    return out;
  }

  JSCContext* context_ = nullptr;
};

TEST_F(BridgeScript, InstallsOnlyInTheTopFrameOfTheAppHost) {
  struct Case {
    bool top;
    const char* host;
    const char* expected;
  } cases[] = {{true, "app", "object"}, {false, "app", "undefined"}, {true, "canvas", "undefined"}};
  for (const auto& c : cases) {
    // A new context for each case, or the bridge installed by the first would still be there for
    // the others. The last one is left for the fixture's own TearDown.
    TearDown();
    SetUp();
    load(c.top, c.host);
    EXPECT_EQ(run("typeof window.__QUILLO__"), c.expected) << c.top << " " << c.host;
  }
}

TEST_F(BridgeScript, AnnouncesItselfOnceInstalled) {
  load();
  const auto ready = shell::decode_bridge_message(ready_message_, kSecret);
  ASSERT_TRUE(ready.request) << ready_message_;
  EXPECT_EQ(ready.request->command, shell::kBridgeReadyCommand);
}

TEST_F(BridgeScript, HoldsEventsNobodyListensForUntilTheFirstListener) {
  load();
  // A delivery is a JSON array of entries, and [1, name, payload] is an event. Both arrive before
  // anyone listens. The first listener gets the held pair, while the second, though added in the
  // same script, sees only /c.
  run("__QUILLO_DELIVER__(JSON.stringify([[1, 'open-file', '/a'], [1, 'open-file', '/b']]));");
  run(R"(
    __QUILLO__.listen('open-file', function (e) { log.push('first:' + e.payload); });
    __QUILLO__.listen('open-file', function (e) { log.push('second:' + e.payload); });
  )");
  run("__QUILLO_DELIVER__(JSON.stringify([[1, 'open-file', '/c']]));");
  EXPECT_EQ(run("log.join('|')"), "first:/a|first:/b|first:/c|second:/c");
}

TEST_F(BridgeScript, PostsTheEnvelopeTheShellDecodes) {
  load();
  // The second call passes no arguments, which must reach the shell as an empty object rather than
  // null.
  run("__QUILLO__.invoke('fs.exists', { path: '/a' }); __QUILLO__.invoke('abort_build');");
  const std::string first = run("posted[0]"), second = run("posted[1]");
  const auto a = shell::decode_bridge_message(first, kSecret), b = shell::decode_bridge_message(second, kSecret);
  ASSERT_TRUE(a.request && b.request) << first << second;
  EXPECT_EQ(a.request->command, "fs.exists");
  EXPECT_EQ(a.request->args, shell::json({{"path", "/a"}}));
  EXPECT_EQ(b.request->args, shell::json::object());
  EXPECT_LT(a.request->id, b.request->id);
  EXPECT_EQ(first.rfind(kSecret + R"({"id":)", 0), 0u) << "the secret, then the id the shell reads on refusal";
}

TEST_F(BridgeScript, AnswersAndEventsReachThePageInIssueOrder) {
  load();
  // An answer entry is [0, id, ok, value], with the value becoming the rejection when ok is false.
  // Both deliveries happen in one evaluation, so even later:1 comes after build_progress:3 from
  // the second. `typeof e` shows that the rejection is plain text, not an Error.
  run(R"(
    // What a listener queues runs after everything delivered with its event, as it would if
    // each event were a microtask of its own.
    __QUILLO__.listen('build_progress', function (e) {
      log.push(e.event + ':' + e.payload.n);
      queueMicrotask(function () { log.push('later:' + e.payload.n); });
    });
    __QUILLO__.invoke('a').then(function (v) { log.push('answer:' + v.ok); });
    __QUILLO__.invoke('b').catch(function (e) { log.push('error:' + e + ':' + typeof e); });
    var ids = posted.map(function (t) { return body(t).id; });
    __QUILLO_DELIVER__(JSON.stringify([[1, 'build_progress', { n: 1 }], [0, ids[0], true, { ok: 'yes' }], [1, 'build_progress', { n: 2 }]]));
    __QUILLO_DELIVER__(JSON.stringify([[0, ids[1], false, 'command b not found'], [1, 'build_progress', { n: 3 }]]));
  )");
  EXPECT_EQ(run("log.join('|')"),
            "build_progress:1|answer:yes|build_progress:2|error:command b not found:string|build_progress:3|"
            "later:1|later:2|later:3");
}

TEST_F(BridgeScript, DeliveryScriptsBringPayloadsIntactAndInOrder) {
  load();
  run(R"(
    __QUILLO__.listen('build_progress', function (e) { log.push(JSON.stringify(e.payload)); });
    __QUILLO__.invoke('a').then(function (v) { log.push('answer:' + JSON.stringify(v)); });
    __QUILLO__.invoke('b').catch(function (e) { log.push('error:' + e); });
  )");
  std::vector<shell::PageDelivery> batch;
  // Characters that could end or break a script literal: a closing tag, U+2028, both quotes and
  // backslashes. The `\\n` is a backslash and an n, not a newline, so it comes back from
  // JSON.stringify as `\\n`.
  batch.push_back({shell::PageDelivery::Kind::Event, 0, true, "build_progress", {{"line", "</script>\u2028'\"\\n\\"}}});
  // Ids are written out here: the page numbers its calls from 1, so 'a' is 1 and 'b' below is 2.
  batch.push_back({shell::PageDelivery::Kind::Answer, 1, true, "", {{"ok", 1}}});
  // Invalid UTF-8: 0xC3 opens a two-byte sequence, but 0x28 is a plain "(". The lone byte becomes
  // U+FFFD (EF BF BD) and the rest of the text survives, so one bad payload doesn't lose the
  // batch.
  batch.push_back({shell::PageDelivery::Kind::Event, 0, true, "build_progress", std::string("\xc3\x28 bad")});
  batch.push_back({shell::PageDelivery::Kind::Answer, 2, false, "", "command b not found"});
  run(shell::delivery_script(batch));
  EXPECT_EQ(run("log.join('|')"), R"({"line":"</script>)"
                                  "\u2028"
                                  R"('\"\\n\\"}|answer:{"ok":1}|)"
                                  "\"\xEF\xBF\xBD( bad\"|error:command b not found");
}

TEST_F(BridgeScript, RunsOfOneEventKeepTheirPlaceAmongAnswersAndOtherEvents) {
  load();
  run(R"(
    __QUILLO__.listen('build_progress', function (e) { log.push('line:' + e.payload); });
    __QUILLO__.listen('other', function (e) { log.push('other:' + e.payload); });
    __QUILLO__.invoke('a').then(function (v) { log.push('answer:' + v); });
  )");
  using shell::PageDelivery;
  const auto event = [](std::string name, shell::json payload) {
    return PageDelivery{PageDelivery::Kind::Event, 0, true, std::move(name), std::move(payload)};
  };
  // Only neighbours with the same name may be joined: 1 and 2 form a run, but 3 must stay behind
  // the answer and 6 behind the other events. Joining by name alone would put line:3 before
  // answer:a.
  std::vector<PageDelivery> batch{event("build_progress", 1),
                                  event("build_progress", 2),
                                  PageDelivery{PageDelivery::Kind::Answer, 1, true, "", "a"},
                                  event("build_progress", 3),
                                  event("other", 4),
                                  event("other", 5),
                                  event("build_progress", 6)};
  const std::string script = shell::delivery_script(batch);
  // An entry of kind 2 carries the event name once, then the payloads of the run in order.
  EXPECT_NE(script.find(R"([2,"build_progress",[1,2]])"), std::string::npos) << script;
  run(script);
  EXPECT_EQ(run("log.join('|')"), "line:1|line:2|answer:a|line:3|other:4|other:5|line:6");
}

TEST_F(BridgeScript, SettlesEachCallOnceAndIgnoresUnknownIds) {
  load();
  // The stray id, the second answer and the event without a listener must also pass without
  // throwing, since run() turns an exception into a failure.
  run(R"(
    __QUILLO__.invoke('a').then(function (v) { log.push('a:' + v); });
    var id = body(posted[0]).id;
    __QUILLO_DELIVER__(JSON.stringify([[0, id + 100, true, 'stray'], [0, id, true, 1], [0, id, true, 2], [1, 'nobody', null]]));
  )");
  EXPECT_EQ(run("log.join('|')"), "a:1");
}

TEST_F(BridgeScript, UnlistenAndThrowingListeners) {
  load();
  // listen() hands back the unlisten function through a promise, so `stop` is set only once this
  // run's microtasks have drained. That is why it is called in a later run.
  run(R"(
    var stop;
    __QUILLO__.listen('e', function () { throw new Error('boom'); });
    __QUILLO__.listen('e', function (e) { log.push('kept:' + e.payload); });
    __QUILLO__.listen('e', function (e) { log.push('gone:' + e.payload); }).then(function (u) { stop = u; });
  )");
  run("__QUILLO_DELIVER__(JSON.stringify([[1, 'e', 1]]));");
  // The second stop() must do nothing: kept:2 shows that it didn't remove a neighbouring listener.
  // The throwing listener is reported to the console both times without holding up those after it.
  run("stop(); stop(); __QUILLO_DELIVER__(JSON.stringify([[1, 'e', 2]]));");
  EXPECT_EQ(run("log.join('|')"), "console:Error: boom|kept:1|gone:1|console:Error: boom|kept:2");
}

TEST_F(BridgeScript, RefusesWhatCannotBeSentWithATextRejection) {
  load();
  // JSON can't express a cyclic object. An indexOf of 0 means the rejection text starts with that
  // phrase, whatever detail the engine adds.
  run(R"(
    var cyclic = {}; cyclic.self = cyclic;
    __QUILLO__.invoke('x', cyclic).catch(function (e) { log.push(typeof e + ':' + e.indexOf('invalid args for command `x`')); });
    __QUILLO__.invoke('').catch(function (e) { log.push(e); });
    __QUILLO__.listen('e', 'not a function').catch(function (e) { log.push(e); });
  )");
  EXPECT_EQ(run("log.join('|')"), "string:0|the bridge message names no command|the event handler is not a function");
  EXPECT_EQ(run("posted.length"), "0");
}

TEST_F(BridgeScript, ConvertsPathsToLocalFileUrls) {
  load();
  // The whole path is encoded as one segment, slashes included (%2F), so "#" (%23) can't start a
  // fragment. The URL carries the file secret, not the message one.
  EXPECT_EQ(run("__QUILLO__.convertFileSrc('/home/u/My Icon#1.png')"),
            "quillo://localfile/" + kFileSecret + "/%2Fhome%2Fu%2FMy%20Icon%231.png");
}

TEST_F(BridgeScript, AnnouncesClipboardReadsBeforeMakingThem) {
  load();
  run("navigator.clipboard.readText();");
  // The first number is the messages posted in all, the second the count when the read was made.
  // Reading before announcing would give "1:0".
  ASSERT_EQ(run("posted.length + ':' + pasted[0]"), "1:1") << "announced first, then read";
  const auto announced = shell::decode_bridge_message(run("posted[0]"), kSecret);
  ASSERT_TRUE(announced.request);
  EXPECT_EQ(announced.request->command, shell::kClipboardReadCommand);
}

}  // namespace
