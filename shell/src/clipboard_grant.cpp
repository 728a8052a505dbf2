/*
 * Checks a read against the latest announcement: a refusal leaves the announcement standing, a
 * grant clears it.
 */
#include "clipboard_grant.hpp"

namespace shell {

bool ClipboardGrant::decide(int64_t now_us, bool top_is_app_page) {
  const bool fresh = announced_us_ && now_us >= *announced_us_ && now_us - *announced_us_ < kLifetimeUs;
  if (!fresh || !top_is_app_page) return false;
  announced_us_.reset();
  return true;
}

}  // namespace shell
