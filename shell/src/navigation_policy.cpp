/*
 * Compares the two URLs up to their first '#'; a target without one is refused even when it equals
 * the current page, because that would be a reload.
 */
#include "navigation_policy.hpp"

namespace shell {
namespace {

std::string_view without_fragment(std::string_view url) { return url.substr(0, url.find('#')); }

}  // namespace

bool app_navigation_allowed(std::string_view target, std::string_view current, bool start_page_pending) {
  if (start_page_pending) return true;
  return target.find('#') != std::string_view::npos && !current.empty() &&
         without_fragment(target) == without_fragment(current);
}

}  // namespace shell
