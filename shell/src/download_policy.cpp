/*
 * Decides by URL whether a download is kept, then builds the name it is stored under.
 * download_file_name() turns the page's suggestion into a bounded plain name, and
 * numbered_file_name() makes the further candidates tried when that name is taken. Both split off
 * the extension by the same rule, so shortening and numbering change only the stem. No state is
 * kept.
 */
#include "download_policy.hpp"

#include "asset_server.hpp"
#include "shell/utf8.hpp"
#include "url.hpp"

namespace shell {
namespace {

constexpr std::string_view kBlobPrefix = "blob:";
constexpr std::string_view kDataPrefix = "data:";
constexpr std::string_view kFallbackName = "download";
// An extension longer than this is part of the name, not a file type.
constexpr size_t kMaxExtensionBytes = 16;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Where the extension starts ("." included), or npos; a leading dot starts no extension.
size_t extension_start(std::string_view name) {
  const size_t dot = name.rfind('.');
  // The size counts the dot, so at most 15 bytes may follow it; ".png" alone is all stem.
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > kMaxExtensionBytes)
    return std::string_view::npos;
  return dot;
}

// The longest prefix of valid UTF-8 `text` of at most `bytes` bytes that ends on a character.
std::string_view utf8_prefix(std::string_view text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte cut off. If it continues a character, the cut moves back: "aé" (61
  // C3 A9) cut at 2 sees A9, steps to C3 and keeps "a".
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

bool download_source_allowed(std::string_view uri, DownloadSources sources) {
  if (sources == DownloadSources::PageObjectAndDataUrls && uri.starts_with(kDataPrefix)) return true;
  if (!uri.starts_with(kBlobPrefix)) return false;
  const auto inner = split_quillo_url(uri.substr(kBlobPrefix.size()));
  return inner && inner->host == kAppHost;
}

std::string download_file_name(std::string_view suggested) {
  const size_t slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (const char c : to_valid_utf8(suggested)) {
    const auto byte = static_cast<unsigned char>(c);
    // Tested as unsigned, because where char is signed the bytes of non-ASCII characters are
    // negative and would be dropped as control characters.
    if (byte >= 0x20 && byte != 0x7F) name += c;
  }
  const size_t first = name.find_first_not_of(". \t");
  // A name of only dots and blanks, such as "..", is erased whole here and ends as the fallback
  // name.
  name.erase(0, first == std::string::npos ? name.size() : first);
  while (!name.empty() && is_blank(name.back())) name.pop_back();
  if (name.empty()) return std::string(kFallbackName);
  if (name.size() <= kMaxDownloadNameBytes) return name;
  const size_t dot = extension_start(name);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
  const std::string_view stem = std::string_view(name).substr(0, dot == std::string::npos ? name.size() : dot);
  // The extension is at most 16 bytes, so the subtraction cannot wrap. A 300-byte name ending in
  // ".png" keeps up to 196 bytes of stem plus those 4.
  return std::string(utf8_prefix(stem, kMaxDownloadNameBytes - extension.size())) + extension;
}

std::string numbered_file_name(std::string_view name, unsigned n) {
  if (n <= 1) return std::string(name);
  const size_t dot = extension_start(name);
  const std::string_view stem = name.substr(0, dot == std::string_view::npos ? name.size() : dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  // With n = 2, "a.tar.gz" becomes "a.tar (2).gz" and "notes" becomes "notes (2)".
  return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
}

}  // namespace shell
