#include "shell/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace shell {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `i`, or 0; then `*subpart` is the length of the maximal
// prefix of a well-formed sequence there (at least 1).
std::size_t sequence_at(std::string_view s, std::size_t i, std::size_t* subpart) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    *subpart = 1;
    return 0;
  }
  for (std::size_t k = 1; k < len; ++k) {
    const auto c = i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
    if (i + k >= s.size() || c < lo || c > hi) {
      *subpart = k;
      return 0;
    }
    lo = 0x80;
    hi = 0xBF;
  }
  return len;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  std::size_t subpart = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Runs of ASCII (nearly all of a source file) eight bytes at a time.
    for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
      std::memcpy(&word, text.data() + i, 8);
      if (word & 0x8080808080808080u) break;
    }
    if (i == text.size()) break;
    const std::size_t n = sequence_at(text, i, &subpart);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t subpart = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = sequence_at(text, i, &subpart)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out += kReplacement;
      i += subpart;
    }
  }
  return out;
}

}  // namespace shell
