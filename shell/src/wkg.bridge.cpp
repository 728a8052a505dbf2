// The page bridge: messages from the page routed to commands, answers and events delivered back.
#include <iostream>
#include <thread>

#include "page_delivery.hpp"
#include "wkg.engine_impl.hpp"

namespace shell {

gboolean Engine::Impl::drain(gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  run_in_order(impl->queue->take_all(), [impl](std::vector<PageDelivery> batch) { impl->deliver(std::move(batch)); });
  return G_SOURCE_REMOVE;
}

void Engine::Impl::deliver(std::vector<PageDelivery> batch) {
  if (!view) return;
  if (!bridge_ready) {
    for (auto& d : batch)
      if (d.kind == PageDelivery::Kind::Event) held_events.push_back(std::move(d));
    return;
  }
  drop_answers_to_other_pages(batch, page_generation);
  if (batch.empty()) return;
  if (page_log) {
    for (const auto& d : batch) {
      if (d.kind == PageDelivery::Kind::Event)
        log_page("event " + d.event + " " + d.payload.dump(-1, ' ', false, json::error_handler_t::replace));
    }
  }
  const std::string script = delivery_script(batch);
  // No world name: the page's own world, where the bridge lives. Main frame only.
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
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
    bridge_ready = true;
    deliver(std::exchange(held_events, {}));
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
