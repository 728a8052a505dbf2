#pragma once
// Reading files that the page or a URL names, which may be anything: a device that never ends,
// a FIFO that never gets a writer, a socket. Only regular files are read.
#include <cstdint>
#include <limits>
#include <string>

namespace shell {

struct FileRead {
  std::string bytes;
  // Empty when read; else why not: "it is a folder", "not a regular file",
  // "file is larger than N bytes", or the system's text.
  std::string error;
  bool ok() const { return error.empty(); }
};

// Reads `path` (links followed) when it is a regular file of at most `max_bytes`. The open never
// waits (O_NONBLOCK, for a FIFO without a writer) and the type is checked on the opened
// descriptor, so nothing swapped in after a check is read; a file that grows past `max_bytes`
// while it is read fails without reading more than one byte past the limit.
FileRead read_regular_file(const std::string& path,
                           std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max());

}  // namespace shell
