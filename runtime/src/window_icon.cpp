/*
 * Takes the icon stored in an executable as PNG bytes, and falls back to the given image when it
 * cannot be read, is empty or does not convert.
 */
#include "window_icon.hpp"

#include "exe_resources/exe_resources.hpp"

namespace quillo_runtime {

std::string window_icon_png(const std::string& exe, std::string built_in) {
  const exe_resources::ReadResult stored = exe_resources::read_exe_resources(exe);
  if (!stored.resources || stored.resources->icon.empty()) return built_in;
  auto png = exe_resources::png_from_ico(stored.resources->icon);
  return png ? std::move(*png) : built_in;
}

}  // namespace quillo_runtime
