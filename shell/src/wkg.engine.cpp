// The GTK 3 / WebKitGTK side of the shell. Everything that can be decided without a web view
// (what a URL answers, message decoding, delivery order, the clipboard grant) lives in plain
// modules; the wkg.* files only wire them to WebKit, one concern each (wkg.engine_impl.hpp).
#include "wkg.engine.hpp"

#include <cstdlib>

#include "asset_server.hpp"
#include "launch.hpp"
#include "url.hpp"
#include "wkg.engine_impl.hpp"

namespace shell {

bool is_app_page(const char* uri) {
  if (!uri) return false;
  const auto parts = split_quillo_url(uri);
  return parts && parts->host == kAppHost;
}

Engine::Impl::Impl(Engine& engine, AppConfig& cfg, bool automation_mode)
    : self(engine),
      config(cfg),
      automation(automation_mode),
      limits(web_process_limits(cfg.web_process, automation_mode, std::getenv("QUILLO_TEST_WEB_MEMORY_LIMIT_MB"),
                                std::getenv("QUILLO_TEST_UNRESPONSIVE_MS"))),
      queue(std::make_shared<MainQueue>([this] {
        // Thread-safe; default priority so a stream of events is not starved by idle work.
        g_idle_add_full(G_PRIORITY_DEFAULT, &Impl::on_queue_woken, this, nullptr);
      })),
      page_api(std::make_unique<PageApi>(cfg.page_api, PageApiContext{cfg.identity.product_name, cfg.identity.version,
                                                                      cfg.identity.identifier, cfg.resource_dir})) {
  if (const char* log = std::getenv("QUILLO_TEST_PAGE_LOG"); automation && log && *log) page_log = std::fopen(log, "a");
  if (const char* pdf = std::getenv("QUILLO_TEST_PRINT_TO"); automation && pdf && *pdf) test_print_to = pdf;
}

Engine::Engine(AppConfig& config, bool automation) : impl_(std::make_unique<Impl>(*this, config, automation)) {}

Engine::~Engine() = default;

std::string Engine::open_main_window() { return impl_->open(); }

void Engine::emit(const std::string& event, const json& payload) {
  impl_->queue->push(PageDelivery{PageDelivery::Kind::Event, 0, true, event, payload});
}

void Engine::post_to_main(std::function<void()> task) { impl_->queue->push(MainTask(std::move(task))); }

void Engine::present_main_window() {
  if (impl_->window) gtk_window_present(GTK_WINDOW(impl_->window));
}

}  // namespace shell
