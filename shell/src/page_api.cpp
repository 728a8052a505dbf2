// Placeholder until the page-API modules land: every call is refused.
#include "shell/page_api.hpp"

namespace shell {

struct PageApi::Impl {
  PageApiConfig config;
  PageApiContext context;
};

PageApi::PageApi(PageApiConfig config, PageApiContext context)
    : impl_(std::make_unique<Impl>(Impl{std::move(config), std::move(context)})) {}
PageApi::~PageApi() = default;

void PageApi::call(AppHandle&, const std::string& command, const json&, Responder reply) {
  reply.reject(command + " is not allowed");
}

bool PageApi::may_read(const std::string&) const { return false; }

}  // namespace shell
