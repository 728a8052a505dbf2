#pragma once
// Which navigations to a workbench (app host) URL the web view may start. The web view does not
// say which frame a navigation is for or which frame started it, so the rule is by cause: the
// shell itself loads the start page (at start, after a crash or a hang); every other navigation
// to an app URL would either put an app page in a frame (same-origin with the workbench page,
// so it could reach the bridge through `top`) or reload the workbench from a canvas.
#include <string_view>

namespace shell {

// Whether a navigation to the app URL `target` may go on while the top page is at `current`.
// `start_page_pending`: the shell has asked for the start page and it has not committed yet.
// A jump to a fragment of the current page is not a load and stays allowed.
bool app_navigation_allowed(std::string_view target, std::string_view current, bool start_page_pending);

}  // namespace shell
