/*
 * Sorts a target into a URI, a local path or a refusal, and opens nothing itself.
 * shell_open_matches is the check to run first; plan_shell_open then goes by the target's first
 * characters, with URI schemes tested before path forms.
 */
#include "page_api/shell_open.hpp"

#include <algorithm>
#include <cctype>

namespace shell::page_api {

namespace {

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes; slashes stay, as
// they separate the path's parts. "a b" gives "a%20b".
std::string uri_escape_path(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

bool shell_open_matches(const std::regex* pattern, const std::string& target) {
  return pattern != nullptr && std::regex_match(target, *pattern);
}

OpenPlan plan_shell_open(const std::string& target) {
  if (target.empty()) return OpenRefusal{"empty target"};
  const auto starts = [&](const char* prefix) { return target.rfind(prefix, 0) == 0; };
  if (starts("http://") || starts("https://") || starts("mailto:") || starts("tel:")) return OpenUri{target};
  if (target.size() >= 2 && target[1] == ':') {
    return OpenRefusal{"drive paths do not exist on this system: " + target};
  }
  if (target.front() == '/') return OpenPath{target};
  // A backslash-rooted Windows path: "\\server\share\dir" is a network share, which the
  // desktop reaches by an smb: URI; "\dir" is a path below the root.
  std::string path = target;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.rfind("//", 0) == 0) {
    const std::string rest = path.substr(2);
    if (rest.empty() || rest.front() == '/') return OpenRefusal{"not a network path: " + target};
    return OpenUri{"smb://" + uri_escape_path(rest)};
  }
  return OpenPath{path};
}

}  // namespace shell::page_api
