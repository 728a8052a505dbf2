#pragma once
// The packaged app's window icon: the icon that the packaging flow's rcedit stored in the
// executable, else the runtime's built-in one.
#include <string>

namespace quillo_runtime {

// PNG bytes for the window: the largest image of the ICO stored in `exe` when it is
// PNG-encoded, else `built_in`.
std::string window_icon_png(const std::string& exe, std::string built_in);

}  // namespace quillo_runtime
