#include "page_api/json_fields.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

namespace shell::page_api {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  size_t at() const { return at_; }
  bool done() const { return at_ >= text_.size(); }
  char peek() const { return done() ? '\0' : text_[at_]; }
  void skip_space() {
    while (!done() && is_space(text_[at_])) ++at_;
  }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }

  // A string at the cursor; the position after its closing quote, or nullopt.
  std::optional<size_t> skip_string() {
    if (!take('"')) return std::nullopt;
    for (;;) {
      const char* from = text_.data() + at_;
      const size_t left = text_.size() - at_;
      // The next quote or backslash, found with the library's fast byte search.
      const void* quote = std::memchr(from, '"', left);
      if (!quote) return std::nullopt;
      const char* slash = static_cast<const char*>(std::memchr(from, '\\', static_cast<const char*>(quote) - from));
      if (!slash) {
        at_ = static_cast<size_t>(static_cast<const char*>(quote) - text_.data()) + 1;
        return at_;
      }
      at_ = static_cast<size_t>(slash - text_.data()) + 2;  // the escape and the character it escapes
      if (at_ > text_.size()) return std::nullopt;
    }
  }

  // Any value at the cursor, nested objects and arrays whole.
  bool skip_value() {
    skip_space();
    const char c = peek();
    if (c == '"') return skip_string().has_value();
    if (c == '{' || c == '[') {
      int depth = 0;
      while (!done()) {
        const char d = peek();
        if (d == '"') {
          if (!skip_string()) return false;
          continue;
        }
        ++at_;
        if (d == '{' || d == '[') ++depth;
        if ((d == '}' || d == ']') && --depth == 0) return true;
      }
      return false;
    }
    // A number or a literal: up to what ends a member.
    const size_t from = at_;
    while (!done() && !is_space(peek()) && peek() != ',' && peek() != '}' && peek() != ']') ++at_;
    return at_ > from;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

bool is_structural(char c) { return c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':'; }

// `text` without the white space that only lays it out: a run outside strings goes when a
// structural character or the text's end is beside it. A run between two other characters
// stays (as one space), so text that is not valid JSON stays invalid (`1 2` is not `12`).
std::string compact(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      Scanner s(text.substr(at));
      const auto end = s.skip_string();
      const size_t length = end ? *end : text.size() - at;
      out.append(text.substr(at, length));
      at += length;
    } else if (is_space(c)) {
      size_t next = at;
      while (next < text.size() && is_space(text[next])) ++next;
      if (!out.empty() && next < text.size() && !is_structural(out.back()) && !is_structural(text[next])) out += ' ';
      at = next;
    } else {
      out += c;
      ++at;
    }
  }
  return out;
}

}  // namespace

std::string without_members(std::string_view text, const std::vector<std::string>& keys) {
  if (keys.empty()) return std::string(text);
  Scanner s(text);
  s.skip_space();
  if (!s.take('{')) return std::string(text);
  // Spans of the members kept, each from its key to the end of its value.
  std::vector<std::pair<size_t, size_t>> kept;
  bool dropped = false;
  s.skip_space();
  if (s.take('}')) return std::string(text);
  for (;;) {
    s.skip_space();
    const size_t key_start = s.at();
    const auto key_end = s.skip_string();
    if (!key_end) return std::string(text);
    const std::string_view key = text.substr(key_start + 1, *key_end - key_start - 2);
    const bool named = std::find(keys.begin(), keys.end(), key) != keys.end();
    if (!named && key.find('\\') != std::string_view::npos) return std::string(text);
    s.skip_space();
    if (!s.take(':')) return std::string(text);
    if (!s.skip_value()) return std::string(text);
    if (named)
      dropped = true;
    else
      kept.emplace_back(key_start, s.at());
    s.skip_space();
    if (s.take(',')) continue;
    if (s.take('}')) break;
    return std::string(text);
  }
  if (!dropped) return std::string(text);
  std::string out(1, '{');
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += ',';
    out += compact(text.substr(kept[i].first, kept[i].second - kept[i].first));
  }
  out += '}';
  out += compact(text.substr(s.at()));
  return out;
}

}  // namespace shell::page_api
