#pragma once
// The bytes a later start sends to the running instance, and the names both sides derive from
// the program identifier. Pure functions; the socket work is in single_instance.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::single_instance {

// Tag of a hand-over message; messages with any other tag are answered and ignored.
inline constexpr uint32_t kHandOverTag = 1542;
// The running instance answers every message with this byte once it has handled it.
inline constexpr char kAck = 1;
// Larger frames are refused; a command line never comes close.
inline constexpr uint32_t kMaxMessageBytes = 64u << 20;
inline constexpr size_t kFrameHeaderBytes = 8;

// Names derived from the identifier: the lock file plays the named mutex ("-sim"), the socket
// file the hand-over window's class ("-sic"), and the greeting the running instance sends on
// every connection its title ("-siw"), by which a later start knows it reached the right peer.
struct Names {
  std::string lock_file;
  std::string socket_file;
  std::string greeting;
};

// Empty when the identifier cannot name a file (empty, ".", "..", or holding "/" or NUL).
std::optional<Names> names_for(std::string_view identifier);

// The message text: the working directory, then "|" and each argument (program path first),
// then one NUL. A working directory that is not valid UTF-8 is sent empty.
std::string encode_message(std::string_view cwd, const std::vector<std::string>& args);

struct Message {
  std::string cwd;
  std::vector<std::string> args;
};

// Takes the text up to the first NUL, decodes it as UTF-8 (invalid bytes become U+FFFD) and
// splits it at every "|": the working directory, then the arguments.
Message decode_message(std::string_view data);

// Frame on the socket: tag and data length, each 32-bit little-endian, then the data.
std::string encode_frame(uint32_t tag, std::string_view data);

struct FrameHeader {
  uint32_t tag;
  uint32_t length;
};
// Reads the header at the start of `bytes`; empty while fewer than 8 bytes are there.
std::optional<FrameHeader> parse_frame_header(std::string_view bytes);

}  // namespace shell::single_instance
