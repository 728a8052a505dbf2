/*
 * Builds ArgValue trees from JSON by two routes and renders values as text for rejection reasons.
 * A parsed document is copied recursively by from_json_at, while raw text drives TreeBuilder,
 * whose parser events grow the tree without recursion. Both routes apply the same depth limit, so
 * a reader meets the same shape either way. On the output side, describe picks the wording by kind
 * and leaves numbers and strings to format_float and quote_debug.
 */
#include "packaging/arg_value.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quillo::packaging {

// The scan runs on past a match, so for members a=1, a=2 it ends on the 2. The pointer refers into
// members and is valid only while that vector stays unchanged.
const ArgValue* ArgValue::find(std::string_view key) const {
  const ArgValue* found = nullptr;
  for (const auto& [name, value] : members)
    if (name == key) found = &value;
  return found;
}

namespace {

// depth is the level of value itself, 0 for the root. Containers at depths 0 to 3 are filled; one
// at depth 4 comes back empty with its kind set, which also bounds the recursion.
ArgValue from_json_at(const shell::json& value, int depth) {
  ArgValue out;
  using T = shell::json::value_t;
  switch (value.type()) {
    case T::null:
    case T::discarded:
      out.kind = ArgValue::Kind::Null;
      break;
    case T::boolean:
      out.kind = ArgValue::Kind::Boolean;
      out.boolean = value.get<bool>();
      break;
    case T::number_integer:
      out.kind = ArgValue::Kind::Integer;
      out.integer = value.get<int64_t>();
      break;
    // Kept apart from Integer because values above the int64_t maximum, such as
    // 18446744073709551615, would not fit there.
    case T::number_unsigned:
      out.kind = ArgValue::Kind::Unsigned;
      out.unsigned_integer = value.get<uint64_t>();
      break;
    case T::number_float:
      out.kind = ArgValue::Kind::Float;
      out.floating = value.get<double>();
      break;
    case T::string:
      out.kind = ArgValue::Kind::String;
      out.text = value.get_ref<const std::string&>();
      break;
    // The bytes are not copied; the value is only ever described as a sequence.
    case T::binary:
      out.kind = ArgValue::Kind::Array;
      break;
    case T::array:
      out.kind = ArgValue::Kind::Array;
      if (depth < ArgValue::kKeptDepth) {
        out.items.reserve(value.size());
        for (const auto& item : value) out.items.push_back(from_json_at(item, depth + 1));
      }
      break;
    case T::object:
      out.kind = ArgValue::Kind::Object;
      if (depth < ArgValue::kKeptDepth)
        for (const auto& [key, member] : value.items()) out.members.emplace_back(key, from_json_at(member, depth + 1));
      break;
  }
  return out;
}

// Builds the kept levels of a document from parser events; deeper containers are counted and
// skipped, never materialised.
class TreeBuilder {
 public:
  using json = shell::json;

  bool null() {
    put(ArgValue{});
    return true;
  }
  bool boolean(bool v) {
    ArgValue a;
    a.kind = ArgValue::Kind::Boolean;
    a.boolean = v;
    put(std::move(a));
    return true;
  }
  bool number_integer(json::number_integer_t v) {
    ArgValue a;
    a.kind = ArgValue::Kind::Integer;
    a.integer = v;
    put(std::move(a));
    return true;
  }
  bool number_unsigned(json::number_unsigned_t v) {
    ArgValue a;
    a.kind = ArgValue::Kind::Unsigned;
    a.unsigned_integer = v;
    put(std::move(a));
    return true;
  }
  bool number_float(json::number_float_t v, const json::string_t&) {
    ArgValue a;
    a.kind = ArgValue::Kind::Float;
    a.floating = v;
    put(std::move(a));
    return true;
  }
  // Returns before the move while skipping, since put would drop the text anyway.
  bool string(json::string_t& v) {
    if (skipping_) return true;
    ArgValue a;
    a.kind = ArgValue::Kind::String;
    a.text = std::move(v);
    put(std::move(a));
    return true;
  }
  // JSON text has no binary form, so parsing text does not raise this event.
  bool binary(json::binary_t&) { return true; }
  bool start_object(std::size_t) { return open(ArgValue::Kind::Object); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(ArgValue::Kind::Array); }
  bool end_array() { return close(); }
  bool key(json::string_t& k) {
    // Held until the member's value arrives, when put moves it into the parent. A container's key
    // is used up as the container is placed, before its contents are skipped.
    if (!skipping_) pending_key_ = std::move(k);
    return true;
  }
  // Returning false makes sax_parse fail, which from_text turns into nullopt.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  ArgValue take() { return std::move(root_); }

 private:
  // Stores a finished value or a freshly opened container: as the root when nothing is open,
  // otherwise at the end of the innermost open container. The returned address lets open push the
  // container and fill it in place.
  ArgValue* put(ArgValue value) {
    if (skipping_) return &root_;  // any non-null pointer: "go on"
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    ArgValue& parent = *open_.back();
    if (parent.kind == ArgValue::Kind::Array) {
      parent.items.push_back(std::move(value));
      return &parent.items.back();
    }
    parent.members.emplace_back(std::move(pending_key_), std::move(value));
    return &parent.members.back().second;
  }

  // For [[[[[1]]]]] the first four arrays are pushed on open_; the fifth is placed empty in the
  // fourth and sets skipping_ to 1, so the number inside it is dropped.
  bool open(ArgValue::Kind kind) {
    if (skipping_) {
      ++skipping_;
      return true;
    }
    ArgValue container;
    container.kind = kind;
    const auto depth = static_cast<int>(open_.size());
    ArgValue* placed = put(std::move(container));
    if (depth < ArgValue::kKeptDepth)
      open_.push_back(placed);
    else
      skipping_ = 1;
    return true;
  }

  // The container that started the skipping was never pushed, so its end only brings the count
  // back to 0 and leaves open_ alone.
  bool close() {
    if (skipping_)
      --skipping_;
    else
      open_.pop_back();
    return true;
  }

  ArgValue root_;
  // Path from the root to the innermost open container. The addresses stay valid because only the
  // innermost one grows, and none of its children is on this path while it does.
  std::vector<ArgValue*> open_;
  // Number of open containers below the kept levels; 0 means values are being stored.
  std::size_t skipping_ = 0;
  std::string pending_key_;
};

// Code points that are shown escaped rather than as themselves: controls, format characters,
// separators other than the space, combining marks, private use.
bool shown_escaped(char32_t c) {
  return c < 0x20 || (c >= 0x7f && c <= 0xa0) || c == 0xad || (c >= 0x300 && c <= 0x36f) || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200f) || (c >= 0x2028 && c <= 0x202f) || (c >= 0x205f && c <= 0x2064) || c == 0x3000 ||
         c == 0xfeff || (c >= 0xfff9 && c <= 0xfffb) || (c >= 0xe000 && c <= 0xf8ff) || c >= 0xf0000;
}

// Decodes one UTF-8 sequence at `i`; invalid bytes decode as U+FFFD, one byte at a time.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length: 110 means 2, 1110 means 3, 11110 means 4. A stray
  // continuation byte gives 0 and is treated as invalid, as is a sequence cut off by the end of
  // the text.
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xfffd;
  }
  char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1f) : len == 3 ? (b0 & 0x0f) : (b0 & 0x07);
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh: C3 28
    // yields U+FFFD and then "(".
    if ((b & 0xc0) != 0x80) {
      ++i;
      return 0xfffd;
    }
    c = (c << 6) | (b & 0x3f);
  }
  i += len;
  return c;
}

}  // namespace

ArgValue ArgValue::from_json(const shell::json& value) { return from_json_at(value, 0); }

std::optional<ArgValue> ArgValue::from_text(std::string_view text) {
  TreeBuilder builder;
  if (!shell::json::sax_parse(text, &builder)) return std::nullopt;
  return builder.take();
}

// Takes the shortest scientific form apart and places the point itself. -123.45 arrives as
// "-1.2345e+02": digits "12345", exponent 2, so three digits go before the point. NaN and
// infinities leave first because their text has no exponent to find.
std::string format_float(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));  // "-1.2345e+02"
  std::string out;
  if (!sci.empty() && sci.front() == '-') {
    out = "-";
    sci.remove_prefix(1);
  }
  const auto e = sci.find('e');
  std::string digits;
  for (char ch : sci.substr(0, e))
    if (ch != '.') digits += ch;
  int exponent = 0;
  // from_chars rejects a leading plus sign, so it is stepped over; a minus sign is read as part of
  // the number.
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exponent);
  const int point = exponent + 1;  // digits before the decimal point
  const int count = static_cast<int>(digits.size());
  // 0.05 is "5e-02": point is -1, so one zero goes between "0." and the digit.
  if (point <= 0) {
    out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= count) {
    out += digits + std::string(static_cast<std::size_t>(point - count), '0') + ".0";
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

// Each continue in the switch moves on to the next code point, as next_code_point has already
// advanced i.
std::string quote_debug(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t c = next_code_point(text, i);
    switch (c) {
      case U'"':
        out += "\\\"";
        continue;
      case U'\\':
        out += "\\\\";
        continue;
      case U'\0':
        out += "\\0";
        continue;
      case U'\t':
        out += "\\t";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\n':
        out += "\\n";
        continue;
      default:
        break;
    }
    if (shown_escaped(c)) {
      char esc[16];
      std::snprintf(esc, sizeof esc, "\\u{%x}", static_cast<unsigned>(c));
      out += esc;
    } else if (c == 0xfffd && text.substr(start, i - start) != "\xEF\xBF\xBD") {
      // The decoder answers U+FFFD for a broken byte as well as for a real U+FFFD. Here the source
      // byte is broken and is replaced, which keeps the result valid UTF-8.
      out += "\xEF\xBF\xBD";
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  return out + "\"";
}

// Integer and Unsigned share one wording. Containers are named without their contents, so those
// emptied by the depth limit read the same as full ones.
std::string describe(const ArgValue& value) {
  switch (value.kind) {
    case ArgValue::Kind::Null:
      return "null";
    case ArgValue::Kind::Boolean:
      return value.boolean ? "boolean `true`" : "boolean `false`";
    case ArgValue::Kind::Integer:
      return "integer `" + std::to_string(value.integer) + "`";
    case ArgValue::Kind::Unsigned:
      return "integer `" + std::to_string(value.unsigned_integer) + "`";
    case ArgValue::Kind::Float:
      return "floating point `" + format_float(value.floating) + "`";
    case ArgValue::Kind::String:
      return "string " + quote_debug(value.text);
    case ArgValue::Kind::Array:
      return "sequence";
    case ArgValue::Kind::Object:
      return "map";
  }
  return "null";
}

}  // namespace quillo::packaging
