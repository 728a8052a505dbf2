#pragma once
// Single-instance hand-over: the first start of a program holds a lock and listens on a
// Unix-domain socket in the user's runtime folder; a later start sends its working directory
// and arguments there and ends. Names derive from the program identifier.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shell::single_instance {

enum class Outcome {
  First,       // this process is the running instance: keep the guard, attach the listener
  HandedOver,  // a running instance took the arguments: exit with status 0
  Unanswered,  // a running instance took the connection but did not answer in time: print
               // `error` on standard error and exit with a non-zero status
};

// Holds the lock and the listening socket of the first instance; releases both when destroyed
// (on the main thread, after the main loop has ended).
class Guard {
 public:
  struct State;
  Guard();
  ~Guard();
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  std::unique_ptr<State> state;
};

struct Acquired {
  Outcome outcome;
  std::unique_ptr<Guard> guard;  // set when outcome == First
  std::string error = {};        // set when outcome == Unanswered
};

// Never throws. If no running instance can be reached, this process becomes the first. Waits at
// most a few seconds for a running instance.
Acquired acquire(const std::string& identifier, const std::vector<std::string>& args, const std::string& cwd);

// Delivers each later start's arguments (program path first) and working directory on the
// main thread (GLib main context). The guard must outlive the main loop.
void attach(Guard& guard, std::function<void(std::vector<std::string> args, std::string cwd)> on_message);

}  // namespace shell::single_instance
