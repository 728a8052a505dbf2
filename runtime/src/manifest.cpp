/*
 * Finds and reads the manifest.json beside the running executable, and turns its bundleId into a
 * name fit for a folder. The path passes from current_exe through manifest_path_for to
 * read_text_file, and a failed step hands its error text on in place of the result.
 * bundle_id_of_manifest works on text alone: it checks the encoding, parses, trims and then
 * sanitises. Trimming has to come first, because sanitising would turn outer spaces into
 * underscores that no longer count as white space.
 */
#include "manifest.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "shell/program_path.hpp"
#include "shell/utf8.hpp"
#include "shell/json.hpp"

namespace quillo_runtime {

namespace {

// Decodes one UTF-8 scalar value at `s[i]` (valid input), advancing `i`.
char32_t next_scalar(std::string_view s, std::size_t& i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = b(i);
  if (b0 < 0x80) {
    i += 1;
    return b0;
  }
  // The first byte decides the length. For "é", bytes C3 A9, the lead gives 0x03 << 6 = 0xC0 and
  // the second byte adds 0x29, making 0xE9.
  if (b0 < 0xE0 && i + 1 < s.size()) {
    const char32_t c = ((b0 & 0x1F) << 6) | (b(i + 1) & 0x3F);
    i += 2;
    return c;
  }
  if (b0 < 0xF0 && i + 2 < s.size()) {
    const char32_t c = ((b0 & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    i += 3;
    return c;
  }
  if (i + 3 < s.size()) {
    const char32_t c = ((b0 & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
    i += 4;
    return c;
  }
  i = s.size();  // truncated sequence: only in invalid input
  return 0xFFFD;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

TextResult current_exe() {
  std::error_code ec;
  std::string exe = shell::own_executable_path(ec);
  if (ec) return {"", "current_exe failed: " + ec.message()};
  return {std::move(exe), ""};
}

TextResult manifest_path_for(const std::string& exe) {
  const std::filesystem::path path(exe);
  // A bare file name has no parent path. The root needs its own test, because its parent path is
  // the root again and not empty.
  if (!path.has_parent_path() || path == path.root_path()) return {"", "executable has no parent directory"};
  return {(path.parent_path() / "manifest.json").string(), ""};
}

TextResult manifest_path() {
  const TextResult exe = current_exe();
  return exe.ok() ? manifest_path_for(exe.text) : exe;
}

TextResult read_text_file(const std::string& path) {
  const auto failed = [&](const std::string& reason) {
    return TextResult{"", "could not read " + path + ": " + reason};
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(std::system_category().message(errno));
  std::string text;
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before it delivered data, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may change errno, so the reason is saved first.
      const int err = errno;
      ::close(fd);
      return failed(std::system_category().message(err));
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!shell::is_valid_utf8(text)) return failed("the file is not valid UTF-8 text");
  return {std::move(text), ""};
}

TextResult read_manifest() {
  const TextResult path = manifest_path();
  return path.ok() ? read_text_file(path.text) : path;
}

std::string sanitize_bundle_id(std::string_view id) {
  std::string out;
  for (std::size_t i = 0; i < id.size();) {
    const char32_t c = next_scalar(id, i);
    const bool keep =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    // Kept characters are ASCII, so the cast to char loses nothing.
    out += keep ? static_cast<char>(c) : '_';
  }
  return out;
}

std::string trim_unicode_whitespace(std::string_view text) {
  // Stays unset until a character other than white space is met, which tells blank text from text
  // starting at offset 0. For " a b " begin is 1 and end is 4, giving "a b".
  std::optional<std::size_t> begin;
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    if (is_white_space(next_scalar(text, i))) continue;
    if (!begin) begin = at;
    end = i;
  }
  return begin ? std::string(text.substr(*begin, end - *begin)) : std::string();
}

std::optional<std::string> bundle_id_of_manifest(std::string_view text) {
  if (!shell::is_valid_utf8(text)) return std::nullopt;
  // With exceptions switched off, malformed JSON comes back as a discarded value.
  const shell::json manifest = shell::json::parse(text, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) return std::nullopt;
  const auto it = manifest.find("bundleId");
  if (it == manifest.end() || !it->is_string()) return std::nullopt;
  const std::string trimmed = trim_unicode_whitespace(it->get<std::string>());
  if (trimmed.empty()) return std::nullopt;
  std::string id = sanitize_bundle_id(trimmed);
  // An id of "." or ".." would name the base folder or its parent once joined to a path.
  if (id.find_first_not_of('.') == std::string::npos) return std::nullopt;
  return id;
}

}  // namespace quillo_runtime
