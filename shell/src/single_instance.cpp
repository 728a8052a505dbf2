// Single-instance hand-over over a Unix-domain socket.
//
// In a private per-user folder ($XDG_RUNTIME_DIR, else /tmp/runtime-<uid> with mode 0700):
//   <identifier>-sim  lock file; the first start holds an exclusive flock on it for its lifetime.
//                     The kernel drops the lock when the process dies, so a crash never blocks
//                     the next start, and of two racing starts exactly one gets it.
//   <identifier>-sic  listening socket of the first start, bound after the lock is taken.
// A later start connects, checks that the peer is the same user and that it greets with
// "<identifier>-siw" and a NUL, sends one frame (tag 1542, the message text) and waits for the
// one-byte answer that the running instance writes after its handler has returned.
#include "single_instance.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <poll.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "shell/unique_fd.hpp"
#include "single_instance_message.hpp"

namespace shell::single_instance {

namespace {

using MessageHandler = std::function<void(std::vector<std::string>, std::string)>;

// How long a later start keeps trying to reach an instance that holds the lock but does not
// listen yet (it is between taking the lock and binding the socket).
constexpr auto kConnectPatience = std::chrono::milliseconds(2000);
// The whole hand-over (connect, greeting, acknowledgement) of a later start.
constexpr auto kHandOverDeadline = std::chrono::seconds(5);

bool private_dir(const std::string& dir, bool may_fix_mode) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 077) == 0) return true;
  return may_fix_mode && ::chmod(dir.c_str(), 0700) == 0;
}

std::optional<std::string> runtime_dir() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && xdg[0] == '/' && private_dir(xdg, false))
    return std::string(xdg);
  const std::string dir = "/tmp/runtime-" + std::to_string(::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st {};
  // lstat: a symlink planted by another user must not redirect us.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  if (!private_dir(dir, true)) return std::nullopt;
  return dir;
}

bool fill_address(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool peer_is_same_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred && cred.uid == ::getuid();
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

using Clock = std::chrono::steady_clock;

enum class Io { Done, Closed, TimedOut };

// Waits until `fd` is ready for `events`; false once the deadline has passed.
bool wait_ready(int fd, short events, Clock::time_point deadline) {
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 60'000)));
    if (rc > 0) return true;  // readiness, or a hang-up the next call reports
    if (rc < 0 && errno != EINTR) return false;
  }
}

// On a non-blocking socket: `count` bytes, or how it ended.
Io recv_exact(int fd, std::string& out, size_t count, Clock::time_point deadline) {
  out.resize(count);
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::recv(fd, out.data() + got, count - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_ready(fd, POLLIN, deadline)) return Io::TimedOut;
    } else {
      return Io::Closed;
    }
  }
  return Io::Done;
}

Io send_all_until(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_ready(fd, POLLOUT, deadline)) return Io::TimedOut;
    } else {
      return Io::Closed;
    }
  }
  return Io::Done;
}

using Fd = UniqueFd;

enum class HandOver {
  Delivered,   // the running instance handled the message
  NoListener,  // nothing listens on the socket (yet)
  Busy,        // a listener whose queue of connections is full
  Failed,      // a peer answered but is not ours, or the connection broke before the answer
  TimedOut,    // a peer that took the connection did not answer before the deadline
};

HandOver from_io(Io io) { return io == Io::TimedOut ? HandOver::TimedOut : HandOver::Failed; }

// Connect, greeting, frame and acknowledgement, all before `deadline`: a listener that takes
// the connection and never answers must not hold a later start for ever.
HandOver hand_over(const std::string& socket_path, const std::string& greeting, const std::string& frame,
                   Clock::time_point deadline) {
  sockaddr_un addr{};
  if (!fill_address(socket_path, addr)) return HandOver::Failed;
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return HandOver::Failed;
  int rc;
  do {
    rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 && errno == EAGAIN) return HandOver::Busy;
  if (rc != 0 && errno == EINPROGRESS) {
    if (!wait_ready(fd.get(), POLLOUT, deadline)) return HandOver::TimedOut;
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return HandOver::NoListener;
  } else if (rc != 0) {
    return HandOver::NoListener;
  }
  if (!peer_is_same_user(fd.get())) return HandOver::Failed;
  std::string hello;
  if (const Io io = recv_exact(fd.get(), hello, greeting.size() + 1, deadline); io != Io::Done) return from_io(io);
  if (hello != std::string_view(greeting.c_str(), greeting.size() + 1)) return HandOver::Failed;
  if (const Io io = send_all_until(fd.get(), frame, deadline); io != Io::Done) return from_io(io);
  std::string ack;
  if (const Io io = recv_exact(fd.get(), ack, 1, deadline); io != Io::Done) return from_io(io);
  return ack[0] == kAck ? HandOver::Delivered : HandOver::Failed;
}

}  // namespace

struct Connection {
  Guard::State* owner;
  int fd;
  guint source = 0;
  std::string buffer = {};
};

struct Guard::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State();

  Fd lock;
  Fd listener;
  std::string socket_path;  // set once this process has bound it
  std::string greeting;
  MessageHandler on_message;
  guint listen_source = 0;
  std::vector<Connection*> connections;

  void close_connection(Connection* c);
};

Guard::State::~State() {
  for (Connection* c : connections) {
    if (c->source) g_source_remove(c->source);
    ::close(c->fd);
    delete c;
  }
  connections.clear();
  if (listen_source) g_source_remove(listen_source);
  // The socket goes before the lock is released, so it never removes a successor's socket.
  if (listener && !socket_path.empty()) ::unlink(socket_path.c_str());
  listener.reset();
  lock.reset();
}

void Guard::State::close_connection(Connection* c) {
  std::erase(connections, c);
  ::close(c->fd);
  delete c;
}

Guard::Guard() : state(std::make_unique<State>()) {}
Guard::~Guard() = default;

namespace {

// Reads what the peer sent; once a whole frame is there, handles it, answers and closes.
gboolean on_connection_ready(gint, GIOCondition, gpointer data) {
  auto* c = static_cast<Connection*>(data);
  Guard::State* guard = c->owner;
  char chunk[65536];
  while (true) {
    const ssize_t n = ::recv(c->fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      c->buffer.append(chunk, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    c->source = 0;  // end of stream or error before a whole frame
    guard->close_connection(c);
    return G_SOURCE_REMOVE;
  }
  const auto header = parse_frame_header(c->buffer);
  if (header && header->length > kMaxMessageBytes) {
    c->source = 0;
    guard->close_connection(c);
    return G_SOURCE_REMOVE;
  }
  if (!header || c->buffer.size() < kFrameHeaderBytes + header->length) return G_SOURCE_CONTINUE;

  if (header->tag == kHandOverTag && guard->on_message) {
    Message message = decode_message(std::string_view(c->buffer).substr(kFrameHeaderBytes, header->length));
    try {
      guard->on_message(std::move(message.args), std::move(message.cwd));
    } catch (...) {
      // The handler's failure is the handler's; the later start still gets its answer.
    }
  }
  // The fd is non-blocking, but one byte always fits into an empty send buffer.
  send_all(c->fd, std::string_view(&kAck, 1));
  c->source = 0;
  guard->close_connection(c);
  return G_SOURCE_REMOVE;
}

gboolean on_listener_ready(gint fd, GIOCondition, gpointer data) {
  auto* guard = static_cast<Guard::State*>(data);
  while (true) {
    const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;  // EAGAIN, or a failure that the next wake-up retries
    }
    if (!peer_is_same_user(client) ||
        !send_all(client, std::string_view(guard->greeting.c_str(), guard->greeting.size() + 1))) {
      ::close(client);
      continue;
    }
    auto* c = new Connection{guard, client};
    guard->connections.push_back(c);
    c->source = g_unix_fd_add(client, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_connection_ready, c);
  }
  return G_SOURCE_CONTINUE;
}

// Called with the lock held: replaces whatever socket file a crashed instance left and listens.
// Without a socket this stays the first instance; later starts then run on their own.
void listen_on(Guard::State& guard, const std::string& socket_path) {
  sockaddr_un addr{};
  if (!fill_address(socket_path, addr)) return;
  ::unlink(socket_path.c_str());
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return;
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return;
  if (::listen(fd.get(), SOMAXCONN) != 0) {
    ::unlink(socket_path.c_str());
    return;
  }
  guard.listener = std::move(fd);
  guard.socket_path = socket_path;
}

Acquired first(std::unique_ptr<Guard> guard = nullptr) {
  return Acquired{Outcome::First, guard ? std::move(guard) : std::make_unique<Guard>()};
}

Acquired acquire_or_hand_over(const std::string& identifier, const std::vector<std::string>& args,
                              const std::string& cwd) {
  const auto names = names_for(identifier);
  const auto dir = runtime_dir();
  if (!names || !dir) return first();
  const std::string lock_path = *dir + "/" + names->lock_file;
  const std::string socket_path = *dir + "/" + names->socket_file;

  auto guard = std::make_unique<Guard>();
  guard->state->greeting = names->greeting;
  guard->state->lock = Fd(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!guard->state->lock) return first();

  const auto take_lock = [&]() {
    int rc;
    do {
      rc = ::flock(guard->state->lock.get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
  };

  const std::string frame = encode_frame(kHandOverTag, encode_message(cwd, args));
  const auto start = Clock::now();
  const auto patience = start + kConnectPatience;
  const auto deadline = start + kHandOverDeadline;
  auto pause = std::chrono::milliseconds(5);
  while (true) {
    if (take_lock()) {
      listen_on(*guard->state, socket_path);
      return first(std::move(guard));
    }
    if (errno != EWOULDBLOCK) return first();
    const HandOver result = hand_over(socket_path, names->greeting, frame, deadline);
    if (result == HandOver::Delivered) return Acquired{Outcome::HandedOver, nullptr};
    const bool late = Clock::now() >= deadline;
    if (result == HandOver::TimedOut || (result == HandOver::Busy && late)) {
      return Acquired{Outcome::Unanswered, nullptr,
                      "a running instance took the hand-over but did not answer within " +
                          std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kHandOverDeadline).count()) +
                          " seconds; end it and start again"};
    }
    if (result == HandOver::Failed || (result == HandOver::NoListener && Clock::now() >= patience)) break;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(100));
  }
  // The holder may just have died (its lock is then free); otherwise run as a start of our own.
  if (take_lock()) {
    listen_on(*guard->state, socket_path);
    return first(std::move(guard));
  }
  return first();
}

}  // namespace

Acquired acquire(const std::string& identifier, const std::vector<std::string>& args, const std::string& cwd) {
  try {
    return acquire_or_hand_over(identifier, args, cwd);
  } catch (...) {
    try {
      return first();
    } catch (...) {
      return Acquired{Outcome::First, nullptr};
    }
  }
}

void attach(Guard& guard, std::function<void(std::vector<std::string> args, std::string cwd)> on_message) {
  Guard::State& s = *guard.state;
  s.on_message = std::move(on_message);
  if (!s.listener || s.listen_source) return;
  s.listen_source = g_unix_fd_add(s.listener.get(), G_IO_IN, on_listener_ready, &s);
}

}  // namespace shell::single_instance
