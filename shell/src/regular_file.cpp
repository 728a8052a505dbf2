/*
 * Loads a whole file through one descriptor: open, inspect with fstat, then read in blocks until
 * the end or the budget. Each failure fills error and leaves bytes empty, so a caller never gets
 * partial content. The size from fstat allows an early refusal and one reservation, but the bytes
 * really read decide the result.
 */
#include "regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "shell/unique_fd.hpp"

namespace shell {

namespace {

std::string system_text(int err) { return std::system_category().message(err); }

std::string too_large(std::uint64_t max_bytes) { return "file is larger than " + std::to_string(max_bytes) + " bytes"; }

}  // namespace

FileRead read_regular_file(const std::string& path, std::uint64_t max_bytes) {
  FileRead out;
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    out.error = system_text(errno);
    return out;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    out.error = system_text(errno);
    return out;
  }
  if (S_ISDIR(st.st_mode)) {
    out.error = "it is a folder";
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.error = "not a regular file";
    return out;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > max_bytes) {
    out.error = too_large(max_bytes);
    return out;
  }
  out.bytes.reserve(static_cast<std::size_t>(size));
  // One byte past the limit tells a file that grew from one that ends exactly there.
  const std::uint64_t budget = max_bytes == std::numeric_limits<std::uint64_t>::max() ? max_bytes : max_bytes + 1;
  char buf[65536];
  // With a limit of 100 the budget is 101: a file that has grown to 150 stops at 101 bytes and is
  // refused below. An unlimited budget is not raised, as adding one would wrap to 0.
  while (out.bytes.size() < budget) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, budget - out.bytes.size()));
    const ssize_t n = ::read(fd.get(), buf, want);
    if (n < 0) {
      // A signal interrupted the read before any data came, so it is simply repeated.
      if (errno == EINTR) continue;
      out.error = system_text(errno);
      out.bytes.clear();
      return out;
    }
    if (n == 0) break;
    out.bytes.append(buf, static_cast<std::size_t>(n));
  }
  if (out.bytes.size() > max_bytes) {
    out.bytes.clear();
    out.error = too_large(max_bytes);
  }
  return out;
}

}  // namespace shell
