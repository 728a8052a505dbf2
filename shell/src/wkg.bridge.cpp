// The page bridge: messages from the page routed to commands, answers and events delivered back.
#include <iostream>
#include <thread>

#include "wkg.engine_impl.hpp"

namespace shell {

gboolean Engine::Impl::on_queue_woken(gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  // Without a turn under way, one runs at once: a lone answer need not wait for another
  // main-loop iteration.
  if (impl->outbox_turn == 0 && impl->take_outbox_turn())
    impl->outbox_turn = g_idle_add_full(G_PRIORITY_DEFAULT, &Impl::on_outbox_turn, impl, nullptr);
  return G_SOURCE_REMOVE;
}

gboolean Engine::Impl::on_outbox_turn(gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  if (impl->take_outbox_turn()) return G_SOURCE_CONTINUE;
  impl->outbox_turn = 0;
  return G_SOURCE_REMOVE;
}

// One turn over everything pushed so far; whether another turn could go on at once.
bool Engine::Impl::take_outbox_turn() {
  outbox.add(queue->take_all());
  outbox.run_turn([this](std::vector<PageDelivery> slice, uint64_t serial) { deliver(std::move(slice), serial); },
                  [] { return PageOutbox::Clock::now(); });
  return outbox.has_work();
}

// The outbox can go on (the page ran its slice, or its bridge is ready): a turn is armed.
void Engine::Impl::resume_outbox() {
  if (outbox_turn == 0 && outbox.has_work())
    outbox_turn = g_idle_add_full(G_PRIORITY_DEFAULT, &Impl::on_outbox_turn, this, nullptr);
}

void Engine::Impl::deliver(std::vector<PageDelivery> slice, uint64_t serial) {
  if (!view) {
    outbox.script_ran(serial, PageOutbox::Clock::now());
    return;
  }
  if (page_log) {
    for (const auto& d : slice) {
      if (d.kind == PageDelivery::Kind::Event)
        log_page("event " + d.event + " " + d.payload.dump(-1, ' ', false, json::error_handler_t::replace));
    }
  }
  const std::string script = delivery_script(slice);
  struct SliceOut {
    Impl* impl;
    uint64_t serial;
  };
  // No world name: the page's own world, where the bridge lives. Main frame only. The callback
  // comes when the page has run the script (its listeners too: they run as microtasks at its
  // end), or when it could not run it (the page went away): the next slice may go then.
  webkit_web_view_evaluate_javascript(
      view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<SliceOut> out(static_cast<SliceOut*>(data));
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr))
          g_object_unref(value);
        out->impl->outbox.script_ran(out->serial, PageOutbox::Clock::now());
        out->impl->resume_outbox();
      },
      new SliceOut{this, serial});
}

namespace {

// The first `length` characters of the string `value`, without converting the rest: any frame
// can post, and a huge text must cost nothing before its secret is checked.
std::string string_head(JSCValue* value, size_t length) {
  JSCContext* context = jsc_value_get_context(value);
  JSCValue* slice = jsc_context_evaluate(context, "(function (s, n) { return s.slice(0, n); })", -1);
  JSCValue* head =
      jsc_value_function_call(slice, JSC_TYPE_VALUE, value, G_TYPE_UINT, static_cast<guint>(length), G_TYPE_NONE);
  std::string out;
  if (head && jsc_value_is_string(head)) {
    char* text = jsc_value_to_string(head);
    out = text ? text : "";
    g_free(text);
  }
  if (head) g_object_unref(head);
  g_object_unref(slice);
  return out;
}

}  // namespace

void Engine::Impl::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) {
    impl->log_refusal("the bridge message is not a JSON text");
    return;
  }
  if (!starts_with_secret(string_head(value, impl->secret.size()), impl->secret)) {
    impl->log_refusal("the bridge message does not carry the launch secret");
    return;
  }
  char* text = jsc_value_to_string(value);
  impl->receive(text ? text : "");
  g_free(text);
}

void Engine::Impl::log_page(const std::string& line) {
  if (!page_log) return;
  std::fprintf(page_log, "%llu %s\n", static_cast<unsigned long long>(page_generation), line.c_str());
  std::fflush(page_log);
}

void Engine::Impl::log_refusal(const std::string& why) {
  // Only the first few: a frame posting junk in a loop must not flood the log.
  if (refusals_logged < 5) {
    ++refusals_logged;
    std::cerr << "refused a bridge message: " << why << "\n";
  }
}

Responder Engine::Impl::responder(uint64_t id) {
  return Responder([queue = queue, id, page = page_generation](bool ok, json payload) {
    queue->push(PageDelivery{PageDelivery::Kind::Answer, id, ok, {}, std::move(payload), page});
  });
}

void Engine::Impl::receive(std::string_view text) {
  DecodedMessage message = decode_bridge_message(text, secret);
  if (!message.request) {
    if (message.reply_id) {
      responder(*message.reply_id).reject(message.error);
    } else {
      log_refusal(message.error);
    }
    return;
  }
  BridgeRequest& request = *message.request;
  if (request.command == kBridgeReadyCommand) {
    log_page("ready");
    outbox.page_ready();
    resume_outbox();
    return;
  }
  if (request.command == kClipboardReadCommand) {
    clipboard_grant.announce(g_get_monotonic_time());
    return;
  }
  log_page("call " + request.command);
  const Responder reply = responder(request.id);
  try {
    route(request.command, request.args, reply);
  } catch (const std::exception& e) {
    reply.reject(e.what());
  } catch (...) {
    reply.reject("command " + request.command + " failed");
  }
}

void Engine::Impl::route(const std::string& command, const json& args, const Responder& reply) {
  if (automation && command == "__test.emitBurst") {
    emit_burst(args, reply);
  } else if (automation && command == "__test.refusedNavigations") {
    reply.resolve(json(refused_navigations));
  } else if (command.find('.') != std::string::npos) {
    page_api->call(self, command, args, reply);
  } else if (config.command_handler) {
    config.command_handler(self, command, args, reply);
  } else {
    reply.reject("command " + command + " not found");
  }
}

// Test mode only: `count` events "test-burst" with payloads 0, 1, ... from a worker thread,
// then the answer `count`, so a test can check that the page sees every event before it.
void Engine::Impl::emit_burst(const json& args, const Responder& reply) {
  const auto count = args.find("count");
  if (count == args.end() || !count->is_number_unsigned() || count->get<uint64_t>() > 100000) {
    reply.reject("invalid args `count` for command `__test.emitBurst`: expected an integer from 0 to 100000");
    return;
  }
  std::thread([this, reply, n = count->get<uint64_t>()] {
    for (uint64_t i = 0; i < n; ++i) self.emit("test-burst", json(i));
    reply.resolve(json(n));
  }).detach();
}

}  // namespace shell
