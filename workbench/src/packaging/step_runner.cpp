#include "packaging/step_runner.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <system_error>
#include <thread>

#include "shell/proc_stat.hpp"
#include "shell/unique_fd.hpp"
#include "shell/utf8.hpp"
#include "packaging/output_lines.hpp"
#include "packaging/progress.hpp"

extern char** environ;

namespace quillo::packaging {

namespace {

constexpr std::size_t kReadBuffer = 8192;

std::string system_text(int err) { return std::strerror(err); }

using Fd = shell::UniqueFd;

struct Pipe {
  Fd read, write;
  bool open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read.reset(fds[0]);
    write.reset(fds[1]);
    return true;
  }
};

bool holds_nul(const PreparedProgram& p) {
  if (p.program.find('\0') != std::string::npos) return true;
  if (p.working_dir && p.working_dir->find('\0') != std::string::npos) return true;
  for (const auto& a : p.args)
    if (a.find('\0') != std::string::npos) return true;
  return false;
}

// Where the step's standard streams go: -1 keeps the workbench's.
struct Streams {
  int in = -1, out = -1, err = -1;
};

// Starts `path` with argv[0] as the caller wrote the program. Answers the pid or errno.
int spawn(const std::string& path, const PreparedProgram& program, const Streams& streams, bool own_group, pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);

  if (streams.in >= 0) posix_spawn_file_actions_adddup2(&actions, streams.in, STDIN_FILENO);
  if (streams.out >= 0) posix_spawn_file_actions_adddup2(&actions, streams.out, STDOUT_FILENO);
  if (streams.err >= 0) posix_spawn_file_actions_adddup2(&actions, streams.err, STDERR_FILENO);
  // Nothing of the workbench's (sockets, other pipes) leaks into a step, whoever opened it.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (program.working_dir) posix_spawn_file_actions_addchdir_np(&actions, program.working_dir->c_str());

  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (own_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attr, 0);
  }
  // The workbench ignores SIGPIPE for itself; a step gets the default back, as from a shell.
  sigset_t defaults, mask;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&mask);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &mask);
  posix_spawnattr_setflags(&attr, flags);

  std::vector<char*> argv;
  argv.reserve(program.args.size() + 2);
  argv.push_back(const_cast<char*>(program.program.c_str()));
  for (const auto& a : program.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const int rc = ::posix_spawn(pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc;
}

int exit_code_of(const siginfo_t& info) {
  if (info.si_code == CLD_EXITED) return info.si_status;
  return 128 + info.si_status;  // killed or dumped: as a shell reports it
}

}  // namespace

Result<std::string> locate_program(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  if (!program.empty()) {
    const char* env = std::getenv("PATH");
    const std::string search = env ? env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
      const auto colon = search.find(':', start);
      std::string dir = search.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      if (dir.empty()) dir = ".";
      const std::string candidate = dir + "/" + program;
      struct stat st;
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  return Error{"program not found"};
}

void set_running_pid(BuildAbort& abort, std::optional<pid_t> group) { abort.set(group); }

void forward_output_lines(shell::AppHandle& app, const std::string& phase, const std::string& stream, int read_fd) {
  Fd fd(read_fd);
  LineSplitter splitter;
  const auto send = [&](std::string_view line) { emit_progress(app, phase, stream, shell::to_valid_utf8(line)); };
  char buf[kReadBuffer];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    splitter.feed(std::string_view(buf, static_cast<std::size_t>(n)), send);
  }
  splitter.finish(send);
}

Result<int> run_streaming(shell::AppHandle& app, BuildAbort& abort, const PreparedProgram& program,
                          const std::string& phase) {
  const std::string spawn_failed = "Failed to spawn process: ";
  if (holds_nul(program)) return Error{spawn_failed + "nul byte found in provided data"};
  auto path = locate_program(program.program);
  if (failed(path)) return Error{spawn_failed + error_of(path)};

  Pipe out, err;
  if (!out.open() || !err.open()) return Error{spawn_failed + system_text(errno)};
  pid_t pid = 0;
  const int rc = spawn(std::get<std::string>(path), program, {-1, out.write.get(), err.write.get()}, true, &pid);
  out.write.reset();
  err.write.reset();
  if (rc != 0) return Error{spawn_failed + system_text(rc)};
  set_running_pid(abort, pid);

  std::thread readers[2];
  int fds[2] = {out.read.release(), err.read.release()};
  const char* names[2] = {"stdout", "stderr"};
  std::string start_error;
  for (int i = 0; i < 2 && start_error.empty(); ++i) {
    try {
      readers[i] = std::thread(forward_output_lines, std::ref(app), phase, std::string(names[i]), fds[i]);
      fds[i] = -1;
    } catch (const std::system_error& e) {
      start_error = e.what();
    }
  }
  if (!start_error.empty()) {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
    abort.kill_running(kill_process_tree);
  }

  siginfo_t info{};
  for (;;) {
    // WNOWAIT leaves the ended leader unreaped, so its pid, which names the group, cannot be
    // reused while an abort may still signal the group.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) == 0) break;
    if (errno == EINTR) continue;
    const std::string text = "Failed to wait for process: " + system_text(errno);
    for (auto& r : readers)
      if (r.joinable()) r.detach();
    return Error{text};
  }

  // The group stays recorded until its output has ended: a descendant that holds the pipes
  // after the program itself has ended can still be aborted.
  for (auto& r : readers)
    if (r.joinable()) r.join();
  const bool killed = abort.clear_after_kills();
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  if (!start_error.empty()) return Error{"Failed to start output reader: " + start_error};
  int code = exit_code_of(info);
  // Aborted after the program ended but while what it started still ran: not a success.
  if (killed && code == 0) code = 128 + SIGKILL;
  return code;
}

void kill_process_tree(pid_t group) {
  if (group <= 1 || group == ::getpgrp()) return;
  // Freeze the group first so that no member forks or reaps a child while the descendants
  // that left the group are collected; a stopped parent keeps its children's pids from reuse.
  ::kill(-group, SIGSTOP);
  std::set<pid_t> found;
  for (int round = 0; round < 16; ++round) {
    bool grew = false;
    for (const auto& p : shell::list_processes()) {
      if (found.count(p.pid)) continue;
      if (p.group == group || p.ppid == group || found.count(p.ppid)) {
        found.insert(p.pid);
        ::kill(p.pid, SIGSTOP);
        grew = true;
      }
    }
    if (!grew) break;
  }
  ::kill(-group, SIGKILL);
  for (pid_t pid : found) ::kill(pid, SIGKILL);
}

bool tool_available(const std::string& program) {
  PreparedProgram prepared{program, {"--version"}, std::nullopt};
  if (holds_nul(prepared)) return false;
  auto path = locate_program(program);
  if (failed(path)) return false;
  Fd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (null.get() < 0) return false;
  pid_t pid;
  if (spawn(std::get<std::string>(path), prepared, {null.get(), null.get(), null.get()}, false, &pid) != 0)
    return false;
  int status;
  for (;;) {
    if (::waitpid(pid, &status, 0) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

void ignore_sigpipe() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace quillo::packaging
