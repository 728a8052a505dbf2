/*
 * Turns the rows of the class table into one LinuxFileTypes value and renders that value as text:
 * a MIME package, a desktop entry and an edited mimeapps.list. The functions take text and return
 * text, with no file access and no state kept between calls, so a caller reads the old list first
 * and writes the results itself. The table is read first, because the package and the entry are
 * built from its result and the list edit takes type lists of the same kind. Two smaller parsers
 * read back what a list already names for a type and the dimensions in a PNG header.
 */
#include "file_types/xdg_file_types.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "shell/utf8.hpp"
#include "file_types/class_table.hpp"

namespace quillo::file_types {

namespace {

// What the table says about one ProgID, gathered from rows that may be far apart. The flags start
// false, so a ProgID without an open command row is never registered for an extension.
struct ProgId {
  std::string description;
  bool opens_files = false;
  bool has_icon = false;
};

// Strips spaces and tabs only, and returns a view into the argument, so the text behind it must
// outlive the result.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Keeps the order of first appearance, which a set would lose; the search is linear, which suits
// short lists.
void add_unique(std::vector<std::string>& list, std::string_view value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.emplace_back(value);
}

// Works in one pass, so the ampersand of an entity just written is not escaped again. Apostrophes
// stay as they are, which is valid because the attributes built here use double quotes.
std::string xml_escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// A desktop entry string value: backslash and control characters escaped.
std::string entry_string(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Splits at semicolons and drops blank items, so "a; ;b;" gives a and b. Duplicates are kept.
std::vector<std::string> split_list(std::string_view value) {
  std::vector<std::string> items;
  size_t start = 0;
  // Equality is allowed because after a final semicolon start equals the size; substr accepts that
  // position and yields an empty item, and the missing semicolon then ends the loop.
  while (start <= value.size()) {
    const size_t semi = value.find(';', start);
    const auto item = trim(value.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
    if (!item.empty()) items.emplace_back(item);
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return items;
}

// Both members are views into the text that was split. Keeping the ending apart lets an edited
// line be written back with the ending it had.
struct Line {
  std::string_view body;        // without its line ending
  std::string_view terminator;  // "\n", "\r\n" or empty at the end of the text
};

// Joining every body and terminator gives the input back exactly. Empty text gives no lines, and a
// final newline does not produce an extra empty one.
std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back({text.substr(start), {}});
      break;
    }
    size_t end = nl;
    // The carriage return moves into the terminator, so it never ends up inside a value, and files
    // with mixed endings keep each line's own.
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back({text.substr(start, end - start), text.substr(end, nl + 1 - end)});
    start = nl + 1;
  }
  return lines;
}

// An empty result means "not a header". A line reading "[]" gives the same result, so callers
// treat it as an ordinary line and stay in the group before it.
std::string_view group_of(std::string_view body) {
  const auto t = trim(body);
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') return t.substr(1, t.size() - 2);
  return {};
}

}  // namespace

// Works in two passes: the first sorts the rows into maps, the second joins extensions to ProgIDs.
// An extension row may therefore come before the rows of the ProgID it names.
LinuxFileTypes linux_file_types() {
  std::map<std::string, ProgId, std::less<>> progids;
  std::vector<std::string> extensions;  // in table order
  std::map<std::string, std::string, std::less<>> default_progid, content_type;
  std::map<std::string, std::vector<std::string>, std::less<>> open_with;

  for (const ClassStep& row : kClassSteps) {
    const std::string_view key = row.sub_key;
    // Splits at the first backslash only: ".abc\OpenWithProgids" gives ".abc" and
    // "OpenWithProgids", while "X\shell\open\command" keeps "shell\open\command" as the rest.
    // Without a backslash the head is the whole key and the rest is empty.
    const auto slash = key.find('\\');
    const std::string_view head = key.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : key.substr(slash + 1);
    if (head.starts_with('.')) {
      const std::string ext(head.substr(1));
      add_unique(extensions, ext);
      if (rest.empty() && row.value_name.empty()) default_progid[ext] = std::string(row.text);
      if (rest.empty() && row.value_name == "Content Type") content_type[ext] = std::string(row.text);
      // Here the ProgID is the name of the value, not its text, and one extension may collect
      // several.
      if (rest == "OpenWithProgids") open_with[ext].emplace_back(row.value_name);
    } else {
      // Creates the entry on first sight, so rows of one ProgID can arrive in any order.
      ProgId& p = progids[std::string(head)];
      if (rest.empty() && row.value_name.empty()) p.description = std::string(row.text);
      if (rest == "shell\\open\\command" && row.data == ValueData::CommandText) p.opens_files = true;
      if (rest == "DefaultIcon" && row.data == ValueData::IconText) p.has_icon = true;
    }
  }

  LinuxFileTypes out;
  for (const auto& ext : extensions) {
    const auto def = default_progid.find(ext);
    const auto type = content_type.find(ext);
    // Both are needed for a type of our own. An extension with just one of them falls through to
    // the OpenWithProgids branch.
    if (def != default_progid.end() && type != content_type.end()) {
      const auto p = progids.find(def->second);
      // Skips the extension altogether; its OpenWithProgids list is not tried as a substitute.
      if (p == progids.end() || !p->second.opens_files) continue;
      out.package.push_back({type->second, p->second.description, "*." + ext, "", p->second.has_icon});
      add_unique(out.default_for, type->second);
      continue;
    }
    for (const auto& progid : open_with[ext]) {
      const auto p = progids.find(progid);
      if (p == progids.end() || !p->second.opens_files) continue;
      const auto source = std::find_if(kSourceContentTypes.begin(), kSourceContentTypes.end(),
                                       [&](const SourceContentType& s) { return s.extension == ext; });
      if (source == kSourceContentTypes.end()) continue;
      // Only a source type with a parent is defined in our package, under the first of its type
      // names. One without a parent is merely offered, below, under the names it has.
      if (!source->parent.empty())
        out.package.push_back(
            {std::string(source->types[0]), p->second.description, "*." + ext, std::string(source->parent), false});
      for (const auto t : source->types)
        if (!t.empty()) add_unique(out.offered_for, t);
    }
  }
  return out;
}

// Backslash escapes go before the four reserved characters, so a$b% becomes "a\$b%%" with the
// quotes included. The result is not yet fit for the file: desktop_entry still applies the string
// escapes.
std::string quote_exec_argument(std::string_view arg) {
  std::string out = "\"";
  for (const char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
    if (c == '%') out.push_back('%');  // a literal percent sign is written twice
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// The elements follow the order of types.package. Table texts and the icon name pass through
// xml_escape, so an ampersand in a description cannot break the document.
std::string mime_package_xml(const LinuxFileTypes& types, std::string_view icon_name) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const auto& t : types.package) {
    xml += "  <mime-type type=\"" + xml_escape(t.type) + "\">\n";
    xml += "    <comment>" + xml_escape(t.comment) + "</comment>\n";
    if (t.program_icon && !icon_name.empty()) xml += "    <icon name=\"" + xml_escape(icon_name) + "\"/>\n";
    if (!t.parent.empty()) xml += "    <sub-class-of type=\"" + xml_escape(t.parent) + "\"/>\n";
    xml += "    <glob pattern=\"" + xml_escape(t.glob) + "\"/>\n";
    xml += "  </mime-type>\n";
  }
  xml += "</mime-info>\n";
  return xml;
}

// The field code %f is added after quoting, so its percent sign is not doubled and it stays
// outside the quotes. The two escape layers add up: the path /a$b is quoted as "/a\$b" and stored
// as "/a\\$b".
std::string desktop_entry(std::string_view program_path, const LinuxFileTypes& types, std::string_view icon_name) {
  // Each type ends with a semicolon, the last one too, as the format's lists expect. Types we want
  // as default come first.
  std::string mime;
  for (const auto& t : types.default_for) mime += t + ";";
  for (const auto& t : types.offered_for) mime += t + ";";
  std::string entry = "[Desktop Entry]\n";
  entry += "Type=Application\n";
  entry += "Version=1.0\n";
  entry += "Name=" + std::string(kProductName) + "\n";
  entry += "Comment=" + std::string(kDescription) + "\n";
  // Quoting happens before the string escapes, which then apply to the whole value.
  entry += "Exec=" + entry_string(quote_exec_argument(shell::to_valid_utf8(program_path)) + " %f") + "\n";
  if (!icon_name.empty()) entry += "Icon=" + entry_string(icon_name) + "\n";
  entry += "Terminal=false\n";
  entry += "Categories=Development;\n";
  entry += "MimeType=" + mime + "\n";
  return entry;
}

// Goes through the lines once, editing values in place and noting where each group ends, then
// inserts missing keys, then appends missing groups. The views used as group names point into
// `existing`, which must stay alive throughout. Running it on its own result changes nothing as
// long as the type lists are the same and no type is both offered and withdrawn.
std::string update_mimeapps_list(std::string_view existing, std::string_view desktop_file,
                                 const std::vector<std::string>& default_for,
                                 const std::vector<std::string>& offered_for,
                                 const std::vector<std::string>& withdrawn) {
  constexpr std::string_view kDefaults = "Default Applications";
  constexpr std::string_view kAdded = "Added Associations";
  const std::string ours(desktop_file);

  const auto lines = split_lines(existing);
  std::vector<std::string> out;  // one entry per line, with its ending
  // Keys that already have a line; missing_lines skips them so that no key is added twice.
  std::set<std::string> seen_defaults, seen_added;
  // Holds an index into `out` one past the group's last line that is not blank.
  std::map<std::string_view, size_t> group_end;  // where to add keys: after the group's last line
  std::string_view group;
  bool first_of_group = false;
  std::set<std::string_view> groups_seen;

  for (const auto& line : lines) {
    std::string text(line.body);
    if (const auto g = group_of(line.body); !g.empty()) {
      group = g;
      // False when the group name was seen before. Lines in a repeated group are still edited, but
      // its position is not recorded, so new keys go to the first occurrence.
      first_of_group = groups_seen.insert(g).second;
    } else if (const auto eq = line.body.find('='); eq != std::string_view::npos && !trim(line.body).starts_with('#') &&
                                                    (group == kDefaults || group == kAdded)) {
      const std::string key(trim(line.body.substr(0, eq)));
      const std::string_view value = line.body.substr(eq + 1);
      auto items = split_list(value);
      if (group == kDefaults && std::find(default_for.begin(), default_for.end(), key) != default_for.end()) {
        seen_defaults.insert(key);
        // Rebuilding from our entry moves it to the front and removes repeats of it: "a;ours;b"
        // becomes "ours;a;b;".
        std::string list = ours + ";";
        for (const auto& item : items)
          if (item != ours) list += item + ";";
        // Compares with the trimmed value, so a line that is already right keeps its spacing and
        // the caller sees no change to write.
        if (list != std::string(trim(value))) text = std::string(line.body.substr(0, eq + 1)) + list;
      } else if (group == kDefaults) {
        seen_defaults.insert(key);  // the user's own choice: kept
      } else if (group == kAdded && std::find(withdrawn.begin(), withdrawn.end(), key) != withdrawn.end()) {
        // Listed by an earlier start where listing us would make us the type's program.
        if (std::find(items.begin(), items.end(), ours) != items.end()) {
          // If we were the only entry, the key stays with an empty list.
          std::string list;
          for (const auto& item : items)
            if (item != ours) list += item + ";";
          text = std::string(line.body.substr(0, eq + 1)) + list;
        }
      } else if (group == kAdded && std::find(offered_for.begin(), offered_for.end(), key) != offered_for.end()) {
        // Recorded even when we are already listed, since the line exists and must not be added
        // again.
        seen_added.insert(key);
        if (std::find(items.begin(), items.end(), ours) == items.end()) {
          std::string kept(line.body);
          while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t')) kept.pop_back();
          // `kept` cannot be empty here, because the line holds an equals sign. "t=a" becomes
          // "t=a;ours;", and "t=" becomes "t=ours;" without a stray separator.
          if (kept.back() != '=' && kept.back() != ';') kept += ";";
          text = kept + ours + ";";
        }
      }
    }
    const bool blank = trim(line.body).empty();
    // A last line without an ending gets one, so that a key inserted after it starts on its own
    // line. The check before the final return undoes this if nothing else changed.
    out.push_back(text + std::string(line.terminator.empty() ? "\n" : line.terminator));
    // Blank lines do not move the position, so new keys join the group's other keys and the gap
    // before the next header stays below them.
    if (!group.empty() && first_of_group && !blank) group_end[group] = out.size();
  }

  // Evaluated after the pass over the lines, when both seen sets are complete.
  const auto missing_lines = [&](std::string_view g) {
    std::vector<std::string> add;
    const bool defaults = g == kDefaults;
    for (const auto& t : defaults ? default_for : offered_for)
      if (!(defaults ? seen_defaults : seen_added).count(t)) add.push_back(t + "=" + ours + ";\n");
    return add;
  };

  // Keys go after the last line of the group's first occurrence (its header when it is
  // empty); inserting from the back keeps the earlier positions valid.
  std::vector<std::pair<size_t, std::string_view>> inserts;
  for (const auto g : {kDefaults, kAdded})
    if (const auto it = group_end.find(g); it != group_end.end()) inserts.emplace_back(it->second, g);
  // Reverse iterators make this a descending sort: with positions 3 and 6, the insertion at 6
  // comes first and leaves 3 correct.
  std::sort(inserts.rbegin(), inserts.rend());
  for (const auto& [at, g] : inserts) {
    const auto add = missing_lines(g);
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), add.begin(), add.end());
  }

  std::string result;
  for (const auto& l : out) result += l;
  for (const auto g : {kDefaults, kAdded}) {
    // A header line always records a position, so a group that is present, even an empty one, is
    // not given a second header.
    if (group_end.count(g)) continue;
    const auto add = missing_lines(g);
    if (add.empty()) continue;
    if (!result.empty()) result += "\n";
    result += "[" + std::string(g) + "]\n";
    for (const auto& l : add) result += l;
  }
  // A file whose last line had no ending keeps it that way when nothing else changed.
  if (!existing.empty() && existing.back() != '\n' && result.size() == existing.size() + 1 &&
      result.compare(0, existing.size(), existing) == 0)
    return std::string(existing);
  return result;
}

std::optional<std::pair<uint32_t, uint32_t>> png_size(std::string_view png) {
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  // The length is checked first, as substr throws when its start lies past the end. The 24 bytes
  // are the signature (8), the chunk length (4), the chunk name (4), the width (4) and the height
  // (4).
  if (png.size() < 24 || png.substr(0, 8) != kSignature || png.substr(12, 4) != "IHDR") return std::nullopt;
  const auto be32 = [&](size_t at) {
    uint32_t v = 0;
    // The bytes are big-endian: 0, 0, 1, 0 gives 256. The cast matters where char is signed, since
    // a byte of 0x80 or more would otherwise be sign-extended and set the higher bits.
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(png[at + i]);
    return v;
  };
  const uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0) return std::nullopt;
  return std::pair{w, h};
}

// The first matching line decides, even if its list is empty; later lines for the same type are
// not merged in. No match also gives an empty list, so callers cannot tell the two apart.
std::vector<std::string> default_applications(std::string_view list, std::string_view type) {
  std::string_view group;
  for (const auto& line : split_lines(list)) {
    if (const auto g = group_of(line.body); !g.empty()) {
      group = g;
      continue;
    }
    const auto eq = line.body.find('=');
    if (group != "Default Applications" || eq == std::string_view::npos || trim(line.body).starts_with('#')) continue;
    if (trim(line.body.substr(0, eq)) == type) return split_list(line.body.substr(eq + 1));
  }
  return {};
}

}  // namespace quillo::file_types
