/*
 * Computes on slash-separated path strings alone, so a ".." simply cancels the name before it,
 * even where that name is a link on disk. Normalizing, joining and resolving all end in
 * normalize_segments, which returns the segments without a leading or trailing slash; the callers
 * put back the slashes they want. The dirname, basename and extname functions cut the string as it
 * stands and do not normalize it first.
 */
#include "page_api/path_ops.hpp"

namespace shell::page_api {

namespace {

// Collapses ".", ".." and repeated separators; ".." above the root of an absolute path is
// dropped, above the start of a relative one it is kept.
std::string normalize_segments(std::string_view path, bool absolute) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view seg = path.substr(start, end - start);
    start = end + 1;
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      // A ".." that was kept cannot be cancelled by the next one: "a/../../../b" becomes
      // "../../b", while "/a/../../b" leaves just "b".
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
      } else if (!absolute) {
        out.push_back(seg);
      }
      continue;
    }
    out.push_back(seg);
  }
  std::string result;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i > 0) result += '/';
    result += out[i];
  }
  return result;
}

}  // namespace

bool path_is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string path_normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path_is_absolute(path);
  const bool trailing = path.back() == '/';
  std::string body = normalize_segments(path, absolute);
  // Built with push_back/insert: GCC 12 warns falsely (-Wrestrict) on assigning or
  // prepending string literals here.
  if (body.empty() && !absolute) body.push_back('.');
  // An empty body here means the root, which gets its single slash below; adding the trailing one
  // too would turn "/" into "//".
  if (!body.empty() && trailing) body.push_back('/');
  if (absolute) body.insert(body.begin(), '/');
  return body;
}

std::string path_join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  // A later part with a leading slash does not start afresh, unlike in path_resolve: "a" and "/b"
  // give "a/b".
  return joined.empty() ? "." : path_normalize(joined);
}

std::string path_resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string resolved;
  bool absolute = false;
  // For "/a", "/c", "d" the loop builds "d", then "/c/d", and stops there, so "/a" is not looked
  // at.
  for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
    if (it->empty()) continue;
    resolved = resolved.empty() ? *it : *it + "/" + resolved;
    absolute = path_is_absolute(*it);
  }
  if (!absolute) {
    resolved = resolved.empty() ? std::string(cwd) : std::string(cwd) + "/" + resolved;
    absolute = path_is_absolute(cwd);
  }
  const std::string body = normalize_segments(resolved, absolute);
  if (absolute) return "/" + body;
  return body.empty() ? "." : body;
}

std::string path_dirname(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  std::size_t end = std::string_view::npos;
  bool matched_slash = true;
  // Scans from the end for the slash before the last name; `matched_slash` stays true while only
  // trailing slashes have been passed. In "/a/b/" the slash at 4 is skipped and the one at 2 ends
  // the result, "/a". Index 0 is left to `absolute`.
  for (std::size_t i = path.size() - 1; i >= 1; --i) {
    if (path[i] == '/') {
      if (!matched_slash) {
        end = i;
        break;
      }
    } else {
      matched_slash = false;
    }
  }
  if (end == std::string_view::npos) return absolute ? "/" : ".";
  if (absolute && end == 1) return "//";
  return std::string(path.substr(0, end));
}

std::string path_basename(std::string_view path, std::string_view ext) {
  std::size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  std::size_t start = path.rfind('/', end == 0 ? 0 : end - 1);
  start = (start == std::string_view::npos || end == 0) ? 0 : start + 1;
  std::string_view base = path.substr(start, end - start);
  // An extension equal to the whole name is kept, so ".txt" with ext ".txt" stays ".txt".
  if (!ext.empty() && ext != base && base.size() >= ext.size() && base.substr(base.size() - ext.size()) == ext) {
    base = base.substr(0, base.size() - ext.size());
  }
  return std::string(base);
}

std::string path_extname(std::string_view path) {
  const std::string base = path_basename(path);
  const std::size_t dot = base.rfind('.');
  // A leading dot names a hidden file, not an extension (".bashrc", ".").
  if (dot == std::string::npos || dot == 0) return "";
  // The last dot of ".." is at 1, so the test above lets it through and "." would come back as its
  // extension.
  if (base == "..") return "";
  return base.substr(dot);
}

}  // namespace shell::page_api
