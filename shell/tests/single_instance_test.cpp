// Real processes and sockets: the probe program runs the hand-over as a program does.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ci_requirement.hpp"
#include "shell/json.hpp"
#include "test_process.hpp"

using testing_support::Process;
using testing_support::TempDir;

namespace {

const std::string kProbe = SINGLE_INSTANCE_PROBE;
const std::string kId = "org.example.probe";

// Each test has its own runtime folder, so locks and sockets of different tests cannot meet. A
// start is "first" or "later" only by what it finds in that folder.
class SingleInstance : public ::testing::Test {
 protected:
  TempDir runtime;
  TempDir here;   // the first start's working directory
  TempDir there;  // the later starts' working directory

  std::unique_ptr<Process> start(const std::vector<std::string>& args, const std::string& cwd,
                                 std::map<std::string, std::string> env = {}, bool with_stderr = false) {
    // Set after the caller's values, so these two win over them.
    env["XDG_RUNTIME_DIR"] = runtime.path();
    env["PROBE_ID"] = kId;
    // The program's own path is argv[0] and is handed over too, which is why expected argument
    // lists begin with kProbe.
    std::vector<std::string> argv{kProbe};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<Process>(argv, cwd, testing_support::environment_with(env), with_stderr);
  }

  std::unique_ptr<Process> start_first(std::map<std::string, std::string> env = {}) {
    auto p = start({}, here.path(), std::move(env));
    // The probe prints "first" after it has acquired the instance and attached its handler, so a
    // start made after this line finds an instance that can answer.
    EXPECT_EQ(p->read_line(), "first");
    return p;
  }

  // The suffixes must match those of names_for(), as the tests look for and create these files
  // themselves.
  std::string socket_path() const { return runtime / (kId + "-sic"); }
  std::string lock_path() const { return runtime / (kId + "-sim"); }
};

shell::json message(Process& first) {
  const auto line = first.read_line();
  // No line gives null, so the caller's comparison fails instead of the parser throwing.
  if (!line) return nullptr;
  return shell::json::parse(*line);
}

// Binds a socket and closes it without removing the file, as a crashed instance leaves it.
void leave_stale_socket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path and its NUL must fit sun_path, which is 108 bytes on Linux.
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::listen(fd, 1);
  ::close(fd);
}

}  // namespace

TEST_F(SingleInstance, LaterStartHandsOverItsDirectoryAndArgumentsAndWaitsForTheHandler) {
  // The delay separates waiting from not waiting: a later start that ended at once would leave no
  // line to find for another 300 ms.
  auto first = start_first({{"PROBE_HANDLER_DELAY_MS", "300"}});
  auto later = start({"a|b", "caf\xc3\xa9", "bad\xff", ""}, there.path());
  EXPECT_EQ(later->wait(), 0);
  // The handler had finished before the later start ended: its line is already there.
  const auto line = first->ready_line();
  ASSERT_TRUE(line);
  const auto m = shell::json::parse(*line);
  EXPECT_EQ(m["cwd"], there.path());
  // "|" separates the fields of the message, so "a|b" arrives as two arguments. The invalid byte
  // becomes U+FFFD, and the empty last argument is kept.
  EXPECT_EQ(m["args"], (shell::json{kProbe, "a", "b", "caf\xc3\xa9", "bad\xef\xbf\xbd", ""}));
  EXPECT_FALSE(later->ready_line());  // the later start never became an instance
}

TEST_F(SingleInstance, LaterStartsWithoutArgumentsAreHandledOneAfterAnother) {
  auto first = start_first();
  for (int i = 0; i < 3; ++i) {
    auto later = start({}, there.path());
    EXPECT_EQ(later->wait(), 0);
    const auto m = message(*first);
    EXPECT_EQ(m["args"], shell::json::array({kProbe}));
  }
  first->terminate();
  // The probe prints "ended" after it has released its guard, so the socket check below does not
  // race with the clean-up.
  EXPECT_EQ(first->read_line(), "ended");
  EXPECT_EQ(first->wait(), 0);
  // A clean end removes the socket; the next start is a first start again.
  EXPECT_FALSE(std::filesystem::exists(socket_path()));
  start_first();
}

TEST_F(SingleInstance, StaleSocketOfACrashedStartIsReplaced) {
  {
    auto crashed = start_first();
    crashed->kill_hard();
    // Waiting for the end matters: a lock taken with flock() lasts until the process is gone, and
    // the next start must not meet it.
    crashed->wait();
  }
  // Makes sure the kill really left a socket file behind; otherwise the rest would test an
  // ordinary start.
  ASSERT_TRUE(std::filesystem::exists(socket_path()));
  auto first = start_first();
  auto later = start({"x"}, there.path());
  EXPECT_EQ(later->wait(), 0);
  EXPECT_EQ(message(*first)["args"], (shell::json{kProbe, "x"}));
}

// Neither file proves that an instance runs; only a held lock does. Here the lock file exists but
// nobody has locked it.
TEST_F(SingleInstance, LeftoverSocketFileWithoutALockHolderIsReplaced) {
  leave_stale_socket(socket_path());
  ::close(::open(lock_path().c_str(), O_CREAT | O_RDWR, 0600));
  auto first = start_first();
  auto later = start({"y"}, there.path());
  EXPECT_EQ(later->wait(), 0);
  EXPECT_EQ(message(*first)["args"], (shell::json{kProbe, "y"}));
}

TEST_F(SingleInstance, RacingStartsEndWithExactlyOneFirstInstance) {
  constexpr int kStarts = 8;
  std::vector<std::unique_ptr<Process>> starts;
  // Started without waiting in between, so they compete for the lock and some may connect while
  // the winner is still setting up.
  for (int i = 0; i < kStarts; ++i) starts.push_back(start({std::to_string(i)}, there.path()));
  std::vector<Process*> firsts;
  std::set<std::string> handed_over;
  for (int i = 0; i < kStarts; ++i) {
    // A later start ends with status 0 and no output; the first one says "first".
    const auto line = starts[i]->read_line();
    // A start that handed over closes its output without a line, so `line` is empty and compares
    // unequal.
    if (line == "first") {
      firsts.push_back(starts[i].get());
    } else {
      EXPECT_EQ(starts[i]->wait(), 0);
      handed_over.insert(std::to_string(i));
    }
  }
  ASSERT_EQ(firsts.size(), 1u);
  std::set<std::string> received;
  // Exactly seven messages are read for the seven later starts. A lost one gives no line, and one
  // received twice leaves the set smaller than handed_over.
  for (int i = 0; i < kStarts - 1; ++i) {
    const auto m = message(*firsts[0]);
    ASSERT_TRUE(m.is_object());
    // Index 0 is the program's path; index 1 is the number the start was given.
    received.insert(m["args"][1].get<std::string>());
  }
  EXPECT_EQ(received, handed_over);
}

TEST_F(SingleInstance, LockHolderThatDoesNotListenLeavesAnOrdinaryStart) {
  const int lock = ::open(lock_path().c_str(), O_CREAT | O_RDWR, 0600);
  // The test itself holds the lock and there is no socket, so the start can neither win the lock
  // nor hand over. It must still run.
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  auto p = start({"z"}, there.path());
  EXPECT_EQ(p->read_line(), "first");
  ::close(lock);
}

TEST_F(SingleInstance, ListenerThatNeverAnswersEndsTheLaterStartWithAnError) {
  struct Case {
    const char* why;
    bool greets;  // accepts and greets, then reads the message and never acknowledges it
  } cases[] = {{"never accepts", false}, {"never acknowledges", true}};
  // Both rounds use the same paths, so each one removes the socket file at its end; bind() fails
  // on a path that exists.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const int lock = ::open(lock_path().c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socket_path().c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The kernel completes connections into the backlog without accept(), so in the first case the
    // later start connects and then waits for a greeting.
    ASSERT_EQ(::listen(listener, 4), 0);
    std::thread silent;
    if (c.greets) {
      silent = std::thread([listener] {
        const int peer = ::accept(listener, nullptr, nullptr);
        // The expected greeting ends with a NUL, hence size() + 1 in the send below.
        const std::string greeting = kId + "-siw";
        (void)::send(peer, greeting.c_str(), greeting.size() + 1, MSG_NOSIGNAL);
        char buf[4096];
        // Reads until the later start closes its end, so the thread stays silent for the whole
        // wait and then ends by itself.
        while (::recv(peer, buf, sizeof buf, 0) > 0) {
        }
        ::close(peer);  // the later start has gone
      });
    }
    // The last argument includes stderr in what is read; the probe prints its error there.
    auto later = start({"x.zoqapp"}, there.path(), {}, true);
    EXPECT_EQ(later->read_line(),
              "a running instance took the hand-over but did not answer within 5 seconds; end it and start again");
    EXPECT_EQ(later->wait(), 1);
    if (silent.joinable()) silent.join();
    ::close(listener);
    ::unlink(socket_path().c_str());
    ::close(lock);
  }
}

TEST_F(SingleInstance, FallsBackToAPrivateTmpFolderWithoutARuntimeFolder) {
  // An XDG_RUNTIME_DIR that others may write to is not used.
  TempDir open_dir;
  std::filesystem::permissions(open_dir.path(), std::filesystem::perms::all);
  // The fallback folder is shared by everything this user runs, so the process id keeps the names
  // of parallel test runs apart.
  const std::string id = "org.example.probe-fallback-" + std::to_string(::getpid());
  std::vector<std::string> env =
      testing_support::environment_with({{"XDG_RUNTIME_DIR", open_dir.path()}, {"PROBE_ID", id}});
  // Built directly, because start() would put the fixture's own runtime folder into the
  // environment.
  Process first({kProbe}, here.path(), env);
  ASSERT_EQ(first.read_line(), "first");
  const std::string fallback = "/tmp/runtime-" + std::to_string(::getuid());
  struct stat st {};
  // lstat() does not follow links, so a link in place of the folder would not pass with its
  // target's mode.
  ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(fallback + "/" + id + "-sic"));
  EXPECT_FALSE(std::filesystem::exists(open_dir / (id + "-sic")));
  Process later({kProbe, "w"}, there.path(), env);
  EXPECT_EQ(later.wait(), 0);
  EXPECT_EQ(message(first)["args"], (shell::json{kProbe, "w"}));
  first.terminate();
  first.wait();
  // The clean end removes the socket but leaves the lock file, and this folder is not a TempDir
  // that cleans up.
  std::filesystem::remove(fallback + "/" + id + "-sim");
}

namespace {

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process that has dropped to another user; returns its exit status.
template <typename Body>
int as_other_user(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group goes first: after setuid() the process may no longer change it. Status 90 keeps a
    // failed switch apart from the body's own results. _exit() skips destructors, which in the
    // child would delete the parent's temp folders.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // 99 stands for a child that did not exit normally, for example one ended by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

}  // namespace

TEST_F(SingleInstance, RunningInstanceRefusesAnotherUser) {
  QUILLO_REQUIRE(::geteuid() == 0, "root, to act as another user");
  auto first = start_first();
  // Let the other user reach the socket at all, so the peer check is what refuses it.
  ::chmod(runtime.path().c_str(), 0711);
  ::chmod(socket_path().c_str(), 0777);
  const std::string path = socket_path();
  const int status = as_other_user([&] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    // A failed connection gives 2, so it cannot be mistaken for the refusal under test, which
    // gives 0.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 2;
    // A well-formed frame: tag 0x0606 and length 2, both little-endian, then "/" and a NUL. The
    // explicit sizes are needed because the literals contain NULs.
    const std::string frame = std::string("\x06\x06\0\0\x02\0\0\0", 8) + std::string("/\0", 2);
    (void)::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    char c;
    return ::recv(fd, &c, 1, 0) > 0 ? 1 : 0;  // closed (or reset) without a greeting
  });
  ::chmod(runtime.path().c_str(), 0700);
  EXPECT_EQ(status, 0);
  // The instance still works for its own user, and the refused message never arrived.
  auto later = start({"mine"}, there.path());
  EXPECT_EQ(later->wait(), 0);
  EXPECT_EQ(message(*first)["args"], (shell::json{kProbe, "mine"}));
}

TEST_F(SingleInstance, LaterStartRefusesAListenerOfAnotherUser) {
  QUILLO_REQUIRE(::geteuid() == 0, "root, to act as another user");
  const int lock = ::open(lock_path().c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  ::chmod(runtime.path().c_str(), 0777);
  // The child writes one byte once it listens, and the parent reads it before starting the probe;
  // without this the probe might find no socket at all.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const std::string path = socket_path();
  const std::string greeting = kId + "-siw";
  const pid_t impostor = ::fork();
  if (impostor == 0) {
    // The child binds after switching user, so the socket and its peer credentials belong to the
    // other user. The folder is open to others only until the socket exists.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(90);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    ::umask(0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) ::_exit(91);
    (void)::write(ready[1], "r", 1);
    const int c = ::accept(fd, nullptr, nullptr);
    (void)::send(c, greeting.c_str(), greeting.size() + 1, MSG_NOSIGNAL);
    char buf[8];
    // The greeting it sent is the right one, so only its user can give it away. Zero or an error
    // here means that the later start hung up without sending its arguments.
    const ssize_t n = ::recv(c, buf, sizeof buf, 0);
    if (n > 0) (void)::send(c, "\x01", 1, MSG_NOSIGNAL);
    ::_exit(n > 0 ? 1 : 0);  // 0: the later start sent nothing
  }
  char r;
  // Blocks until the child listens. If the child exits early this would not return, as the parent
  // still holds the pipe's write end.
  ASSERT_EQ(::read(ready[0], &r, 1), 1);
  ::chmod(runtime.path().c_str(), 0700);
  auto p = start({"secret"}, there.path());
  EXPECT_EQ(p->read_line(), "first");  // it ran as an ordinary start instead
  int status = 0;
  ::waitpid(impostor, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ::close(lock);
  ::close(ready[0]);
  ::close(ready[1]);
}
