/*
 * Decides whether a path lies in the part of the file system a page may touch. A path first goes
 * through resolve_links, which finds the place an operation on it would land; allows then compares
 * that place with the home folder and with the folders and files admitted so far. The home folder
 * is resolved the same way at construction, so both sides of the comparison have the same form.
 * Only the two admitted lists change after construction, and the mutex guards them.
 */
#include "page_api/fs_scope.hpp"

#include <algorithm>

namespace shell::page_api {

namespace fs = std::filesystem;

bool has_parent_step(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    // With no further slash, `end` is the path's length and the next `start` passes it, which ends
    // the loop. "a/.." yields "a" and "..", while "a..b" is one component and does not count.
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::optional<fs::path> resolve_links(const fs::path& path) {
  constexpr int kMaxLinks = 40;
  std::vector<std::string> pending;  // components still to walk, next one last
  const auto push_components = [&](const fs::path& p) {
    std::vector<std::string> parts;
    for (const auto& c : p.relative_path()) parts.push_back(c.string());
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
  };
  push_components(path);
  fs::path done = "/";
  bool missing = false;
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {  // only from a link's target
      // `done` holds no links by now, so its parent is the real parent folder; the parent of "/"
      // is "/" itself.
      done = done.parent_path();
      continue;
    }
    fs::path next = done / part;
    if (!missing) {
      std::error_code ec;
      const fs::file_status st = fs::symlink_status(next, ec);
      if (ec || st.type() == fs::file_type::not_found) {
        missing = true;  // nothing below a missing or unreadable step can be a link we follow
      } else if (st.type() == fs::file_type::symlink) {
        if (++links > kMaxLinks) return std::nullopt;
        const fs::path target = fs::read_symlink(next, ec);
        if (ec) return std::nullopt;
        // A relative target is walked from `done`, still the folder that holds the link, because
        // `next` has not been taken over.
        if (target.is_absolute()) done = "/";
        push_components(target);
        continue;
      }
    }
    done = std::move(next);
  }
  return done;
}

bool is_within(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r) {
    if (r->empty()) continue;  // trailing separator of the root
    if (p == path.end() || *p != *r) return false;
    ++p;
  }
  return true;
}

FsScopeState::FsScopeState(FsScope scope, const std::string& home) : scope_(scope) {
  // An unusable home leaves `home_` empty, so allows then admits nothing by way of the home
  // folder.
  if (!home.empty() && fs::path(home).is_absolute() && !has_parent_step(home)) {
    home_ = resolve_links(fs::path(home).lexically_normal());
  }
}

bool FsScopeState::allows(const fs::path& resolved) const {
  if (scope_ == FsScope::Anywhere) return true;
  if (home_ && is_within(resolved, *home_)) return true;
  std::lock_guard lock(mutex_);
  for (const fs::path& folder : folders_) {
    // With "/a" admitted, "/a" and "/a/b" pass but "/a/b/c" does not.
    if (resolved == folder || resolved.parent_path() == folder) return true;
  }
  return std::find(files_.begin(), files_.end(), resolved) != files_.end();
}

void FsScopeState::admit_folder(const fs::path& folder) {
  std::lock_guard lock(mutex_);
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) folders_.push_back(folder);
}

void FsScopeState::admit_file(const fs::path& file) {
  std::lock_guard lock(mutex_);
  if (std::find(files_.begin(), files_.end(), file) == files_.end()) files_.push_back(file);
}

}  // namespace shell::page_api
