#pragma once
// Which clipboard reads the web view may grant. A read of what another program copied needs a
// grant, and the web view's request does not say which frame asks. Only a read that the
// workbench page's bridge announced just before is granted (canvas frames cannot announce:
// they lack the secret); a grant uses the announcement up.
#include <cstdint>
#include <optional>

namespace shell {

class ClipboardGrant {
 public:
  // How long an announcement stays good, in microseconds.
  static constexpr int64_t kLifetimeUs = 2'000'000;

  // The workbench page is about to read; `now_us` is a monotonic time.
  void announce(int64_t now_us) { announced_us_ = now_us; }

  // Whether to allow a clipboard request made at `now_us` while the top page is `top_is_app_page`.
  bool decide(int64_t now_us, bool top_is_app_page);

 private:
  std::optional<int64_t> announced_us_;
};

}  // namespace shell
