#pragma once
// Running one build step: the program in its own process group, its standard output and error
// streamed line by line as `build_progress` events, its group recorded so that abort_build can
// end it together with everything it started.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "packaging/build_abort.hpp"
#include "packaging/result.hpp"
#include "shell/app_handle.hpp"

namespace quillo::packaging {

struct PreparedProgram {
  std::string program;  // a path, or a bare name looked up on PATH
  std::vector<std::string> args;
  std::optional<std::string> working_dir;  // none: the workbench's own
};

// Runs the program to its end and answers its exit code (128 + the signal number for a program
// ended by a signal), or "Failed to spawn process: ..." / "Failed to wait for process: ...".
// Blocks the calling thread until the program and everything holding its output have finished.
Result<int> run_streaming(shell::AppHandle& app, BuildAbort& abort, const PreparedProgram& program,
                          const std::string& phase);

// The body of one reader thread: every line of `read_fd` as an event; closes `read_fd`.
void forward_output_lines(shell::AppHandle& app, const std::string& phase, const std::string& stream, int read_fd);

void set_running_pid(BuildAbort& abort, std::optional<pid_t> group);

// Ends process group `group` and every descendant of its members, also those that moved to a
// group of their own; waits until the signals are sent. Reports nothing.
void kill_process_tree(pid_t group);

// Whether `program --version` could be started and waited for (output and exit code ignored).
bool tool_available(const std::string& program);

// The file to run: `program` itself when it holds a "/", else the first executable file of that
// name on PATH; Error "program not found" when there is none.
Result<std::string> locate_program(const std::string& program);

// A pipe or page connection that closes must never end the workbench. Idempotent.
void ignore_sigpipe();

}  // namespace quillo::packaging
