#include "download_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <filesystem>

#include "download_policy.hpp"

namespace shell {
namespace {
// Past this many files of one name something else is wrong.
constexpr unsigned kMaxNumbered = 10000;
}  // namespace

ClaimedFile claim_download_file(const std::string& folder, std::string_view name) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return {{}, "the folder " + folder + " cannot be made: " + ec.message()};
  for (unsigned n = 1; n <= kMaxNumbered; ++n) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += numbered_file_name(name, n);
    // O_EXCL: the name is ours only if this call created the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return {path, {}};
    }
    if (errno != EEXIST) return {{}, path + " cannot be created: " + std::generic_category().message(errno)};
  }
  return {{}, "too many files of that name"};
}

}  // namespace shell
