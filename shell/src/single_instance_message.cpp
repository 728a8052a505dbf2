/*
 * Builds and reads the bytes of a hand-over. The sender wraps the text from encode_message with
 * encode_frame; the receiver runs parse_frame_header on what has arrived, waits for the stated
 * length and passes the data to decode_message.
 */
#include "single_instance_message.hpp"

#include "shell/utf8.hpp"

namespace shell::single_instance {

namespace {

void put_u32(std::string& out, uint32_t v) {
  // Lowest byte first on every machine: 1542 (0x0606) becomes 06 06 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// The caller must make sure that four bytes exist from `at` on.
uint32_t get_u32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

}  // namespace

std::optional<Names> names_for(std::string_view identifier) {
  // The explicit length 2 keeps the NUL in the set; a plain literal would end before it.
  if (identifier.empty() || identifier == "." || identifier == ".." ||
      identifier.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
    return std::nullopt;
  const std::string id(identifier);
  return Names{id + "-sim", id + "-sic", id + "-siw"};
}

std::string encode_message(std::string_view cwd, const std::vector<std::string>& args) {
  std::string text = is_valid_utf8(cwd) ? std::string(cwd) : std::string();
  for (const auto& arg : args) {
    text.push_back('|');
    text += arg;
  }
  text.push_back('\0');
  return text;
}

Message decode_message(std::string_view data) {
  const size_t nul = data.find('\0');
  const std::string text = to_valid_utf8(data.substr(0, nul));
  Message message;
  size_t start = 0;
  bool first = true;
  // "/w|app|x" gives cwd "/w" and args "app", "x"; an empty text gives an empty cwd and no args.
  while (true) {
    const size_t bar = text.find('|', start);
    std::string piece = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (first) {
      message.cwd = std::move(piece);
      first = false;
    } else {
      message.args.push_back(std::move(piece));
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return message;
}

std::string encode_frame(uint32_t tag, std::string_view data) {
  std::string out;
  out.reserve(kFrameHeaderBytes + data.size());
  put_u32(out, tag);
  put_u32(out, static_cast<uint32_t>(data.size()));
  out += data;
  return out;
}

std::optional<FrameHeader> parse_frame_header(std::string_view bytes) {
  if (bytes.size() < kFrameHeaderBytes) return std::nullopt;
  return FrameHeader{get_u32(bytes, 0), get_u32(bytes, 4)};
}

}  // namespace shell::single_instance
