#include "script_json.hpp"

#include <array>

#include "shell/utf8.hpp"

namespace shell {
namespace {

// How each byte is written inside a JSON string: 0 as itself, else the escape's second
// character ('u' for the six-character form).
constexpr std::array<char, 256> kEscapes = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 'u';
  table['"'] = '"';
  table['\\'] = '\\';
  table['\b'] = 'b';
  table['\f'] = 'f';
  table['\n'] = 'n';
  table['\r'] = 'r';
  table['\t'] = 't';
  return table;
}();

// The length of a valid UTF-8 text written as a JSON string, quotes included.
size_t escaped_size(const std::string& text) {
  size_t size = text.size() + 2;
  for (const char c : text) {
    const char e = kEscapes[static_cast<unsigned char>(c)];
    if (e != 0) size += e == 'u' ? 5 : 1;
  }
  return size;
}

// Sized first, then written in place: megabytes of text cost two plain passes.
void append_escaped(std::string& out, const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const size_t size = escaped_size(text);
  const size_t at = out.size();
  out.resize(at + size);
  char* p = out.data() + at;
  *p++ = '"';
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    const char e = kEscapes[b];
    if (e == 0) {
      *p++ = c;
    } else if (e != 'u') {
      *p++ = '\\';
      *p++ = e;
    } else {
      *p++ = '\\';
      *p++ = 'u';
      *p++ = '0';
      *p++ = '0';
      *p++ = kHex[b >> 4];
      *p++ = kHex[b & 0xf];
    }
  }
  *p = '"';
}

void append_string(std::string& out, const std::string& text) {
  if (is_valid_utf8(text)) {
    append_escaped(out, text);
  } else {
    out += json(text).dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

}  // namespace

size_t script_json_size(const json& value) {
  switch (value.type()) {
    case json::value_t::string:
      return escaped_size(value.get_ref<const std::string&>());
    case json::value_t::array: {
      size_t size = 2 + value.size();
      for (const json& item : value) size += script_json_size(item);
      return size;
    }
    case json::value_t::object: {
      size_t size = 2 + 2 * value.size();
      for (const auto& [key, item] : value.items()) size += escaped_size(key) + script_json_size(item);
      return size;
    }
    default:
      // The longest number the library writes.
      return 32;
  }
}

void append_script_json(std::string& out, const json& value) {
  switch (value.type()) {
    case json::value_t::string:
      append_string(out, value.get_ref<const std::string&>());
      return;
    case json::value_t::array: {
      out += '[';
      bool first = true;
      for (const json& item : value) {
        if (!first) out += ',';
        first = false;
        append_script_json(out, item);
      }
      out += ']';
      return;
    }
    case json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        append_string(out, key);
        out += ':';
        append_script_json(out, item);
      }
      out += '}';
      return;
    }
    default:
      // Numbers, booleans and null: the library's own text.
      out += value.dump();
  }
}

void append_single_quoted(std::string& out, std::string_view text) {
  out += '\'';
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\' && c != '\'') continue;
    out.append(text, run, i - run);
    out += '\\';
    out += c;
    run = i + 1;
  }
  out.append(text, run, text.size() - run);
  out += '\'';
}

}  // namespace shell
