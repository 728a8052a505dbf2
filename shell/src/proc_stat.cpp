/*
 * Reads process facts from /proc: who runs under which parent and group, and how much private
 * memory a process holds. Parsing is kept apart from reading, so the two parse functions work on
 * plain text while list_processes and private_resident_bytes feed them a single read of the
 * matching file. child_processes_named filters the full listing. A process can exit at any moment,
 * so a failed open or read skips that entry or yields no value.
 */
#include "shell/proc_stat.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>

#include "shell/unique_fd.hpp"

namespace shell {

namespace {

// The next number of `text` after spaces; false when there is none.
template <class T>
bool next_number(std::string_view& text, T& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return false;
  out = static_cast<T>(value);
  // The view moves past the digits, so repeated calls walk through the fields.
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

}  // namespace

std::optional<ProcStat> parse_proc_stat(std::string_view text) {
  ProcStat st;
  const auto open = text.find(" (");
  const auto close = text.rfind(')');
  // A process name may itself hold spaces and parentheses, so the first " (" and the last ')'
  // delimit it. "42 (a) b) S 1 42" gives the name "a) b", parent 1 and group 42.
  if (open == std::string_view::npos || close == std::string_view::npos || close < open + 1) return std::nullopt;
  std::string_view head = text.substr(0, open);
  if (!next_number(head, st.pid) || !head.empty()) return std::nullopt;
  st.comm = std::string(text.substr(open + 2, close - open - 2));
  std::string_view rest = text.substr(close + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.empty()) return std::nullopt;
  rest.remove_prefix(1);  // the state letter
  if (!next_number(rest, st.ppid) || !next_number(rest, st.group)) return std::nullopt;
  return st;
}

std::vector<ProcStat> list_processes() {
  std::vector<ProcStat> out;
  DIR* dir = ::opendir("/proc");
  if (!dir) return out;
  while (dirent* e = ::readdir(dir)) {
    // Process directories are named by pid; other entries are skipped.
    if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
    char path[300];
    std::snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
    const UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (!fd) continue;
    // A cut-off tail does no harm, since the parser stops after the group field near the start.
    char buf[1024];
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n <= 0) continue;
    if (auto st = parse_proc_stat(std::string_view(buf, static_cast<std::size_t>(n)))) out.push_back(std::move(*st));
  }
  ::closedir(dir);
  return out;
}

std::vector<pid_t> child_processes_named(std::string_view prefix) {
  std::vector<pid_t> pids;
  const pid_t self = ::getpid();
  // Only direct children match, and an empty prefix matches all of them.
  for (const ProcStat& p : list_processes())
    if (p.ppid == self && std::string_view(p.comm).substr(0, prefix.size()) == prefix) pids.push_back(p.pid);
  return pids;
}

std::optional<unsigned long long> parse_statm_private_pages(std::string_view text) {
  unsigned long long size = 0, resident = 0, shared = 0;
  if (!next_number(text, size) || !next_number(text, resident) || !next_number(text, shared)) return std::nullopt;
  // The third number must end at a space, a newline or the end of the text, so "12x" is refused.
  if (!text.empty() && text.front() != ' ' && text.front() != '\n') return std::nullopt;
  // Resident 500 and shared 120 give 380; the comparison keeps the unsigned subtraction from
  // wrapping.
  return resident > shared ? resident - shared : 0;
}

std::optional<unsigned long long> private_resident_bytes(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
  const UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  char buf[256];
  const ssize_t n = ::read(fd.get(), buf, sizeof buf);
  if (n <= 0) return std::nullopt;
  const auto pages = parse_statm_private_pages(std::string_view(buf, static_cast<std::size_t>(n)));
  if (!pages) return std::nullopt;
  // The counts are in pages: 380 pages of 4096 bytes are 1556480 bytes.
  return *pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
}

}  // namespace shell
