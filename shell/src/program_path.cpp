/*
 * Resolves /proc/self/exe; on failure ec is set and the path is empty.
 */
#include "shell/program_path.hpp"

#include <filesystem>

namespace shell {

std::string own_executable_path(std::error_code& ec) {
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

}  // namespace shell
