// The step runner with real child processes: streamed lines, exit codes, spawn errors, and
// abort ending the whole process tree.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "fake_app.hpp"
#include "packaging/build_commands.hpp"
#include "packaging/step_runner.hpp"
#include "temp_dir.hpp"

namespace quillo::packaging {
namespace {

using testing_support::FakeApp;
using testing_support::TempDir;

// Runs the script through /bin/sh with no working folder set. The result holds either the exit
// code or the error, so callers check failed() before they take the int.
Result<int> run_sh(FakeApp& app, BuildAbort& abort, const std::string& script) {
  return run_streaming(app, abort, {"/bin/sh", {"-c", script}, std::nullopt}, "building");
}

// Keeps the order within one stream. How stdout and stderr lines interleave is lost here, so the
// tests make no claim about it.
std::vector<std::string> lines_of(const FakeApp& app, const std::string& stream) {
  std::vector<std::string> out;
  for (const auto& e : app.events())
    if (e.stream() == stream) out.push_back(e.line());
  return out;
}

// True once `pid` has ended (gone, or a zombie nobody reaped yet).
bool ended(pid_t pid) {
  // A killed process takes a moment to disappear, so this polls up to 500 times at 10 ms, about
  // five seconds, before it reports the process as still running.
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    if (!std::getline(stat, all)) return true;
    // The command name stands in parentheses and may itself hold spaces or ')', so the search is
    // for the last one. In "123 (sleep) Z 1" it is at index 10 and the state letter at 12.
    const auto paren = all.rfind(')');
    if (paren != std::string::npos && paren + 2 < all.size() && all[paren + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

pid_t read_pid(const std::string& path) {
  std::ifstream in(path);
  // Stays 0 when the file is missing or empty, which the caller rejects with ASSERT_GT before it
  // looks up the process.
  long pid = 0;
  in >> pid;
  return static_cast<pid_t>(pid);
}

// A step ended by a signal reports 128 plus the signal's number, so SIGTERM (15) gives 143.
TEST(StepRunner, StreamsLinesAndReturnsTheExitCode) {
  struct Case {
    const char* why;
    std::string script;
    int code;
    std::vector<std::string> out, err;
  } cases[] = {
      {"CRLF, LF and a last line without ending", R"(printf 'a\r\nb\nc')", 0, {"a", "b", "c"}, {}},
      {"one CR removed", R"(printf 'a\r\r\n')", 0, {"a\r"}, {}},
      {"nothing written", "exit 0", 0, {}, {}},
      {"an empty line is an event", "echo", 0, {""}, {}},
      {"exit code 3", "echo x >&2; exit 3", 3, {}, {"x"}},
      {"invalid UTF-8 is replaced and reading goes on",
       R"(printf 'ok\n\377bad\nafter\n'; printf 'e\n' >&2)",
       0,
       {"ok",
        "\xEF\xBF\xBD"
        "bad",
        "after"},
       {"e"}},
      {"ended by a signal: non-zero", "kill -TERM $$", 128 + SIGTERM, {}, {}},
      // The workbench ignores SIGPIPE; the step must not: `yes` then dies quietly of it.
      {"steps get SIGPIPE back", "yes | head -n 1", 0, {"y"}, {}},
  };
  // An ignored signal stays ignored across exec, so the test first puts its own process in that
  // state. Otherwise the `yes` case would pass even if the runner restored nothing.
  ignore_sigpipe();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh app and abort for each case keep the events and the running id of one script out of
    // the next one's checks.
    FakeApp app;
    BuildAbort abort;
    auto r = run_sh(app, abort, c.script);
    ASSERT_FALSE(failed(r)) << error_of(r);
    EXPECT_EQ(std::get<int>(r), c.code);
    EXPECT_EQ(lines_of(app, "stdout"), c.out);
    EXPECT_EQ(lines_of(app, "stderr"), c.err);
    for (const auto& e : app.events()) EXPECT_EQ(e.phase(), "building");
    EXPECT_FALSE(abort.get()) << "the id is cleared after the step";
  }
}

TEST(StepRunner, LongLinesAndManyLinesKeepTheirOrder) {
  FakeApp app;
  BuildAbort abort;
  // The last line of 100000 characters is larger than the usual 64 KiB pipe buffer on Linux, so it
  // can't arrive in one piece and has to be joined from several reads.
  auto r = run_sh(app, abort,
                  "i=0; while [ $i -lt 3000 ]; do echo out$i; echo err$i >&2; i=$((i+1)); done;"
                  " head -c 100000 /dev/zero | tr '\\0' x; echo");
  ASSERT_FALSE(failed(r)) << error_of(r);
  const auto out = lines_of(app, "stdout");
  const auto err = lines_of(app, "stderr");
  // 3000 numbered lines and the long one. The size checks are fatal because the loop below indexes
  // both vectors.
  ASSERT_EQ(out.size(), 3001u);
  ASSERT_EQ(err.size(), 3000u);
  for (int i = 0; i < 3000; ++i) {
    EXPECT_EQ(out[i], "out" + std::to_string(i));
    EXPECT_EQ(err[i], "err" + std::to_string(i));
  }
  EXPECT_EQ(out.back(), std::string(100000, 'x'));
}

// A program that can't be started gives an error instead of an exit code, sends no events and
// leaves no id behind in the abort.
TEST(StepRunner, SpawnFailures) {
  TempDir dir;
  const std::string not_executable = dir.write("plain.txt", "x");
  // In the NUL case the explicit length 3 keeps the byte in the string. Passed on as a C string,
  // the argument would be cut to "a", so it has to be refused.
  struct Case {
    const char* why;
    PreparedProgram program;
    std::string error;
  } cases[] = {
      {"absolute path that does not exist",
       {"/no/such/program", {}, std::nullopt},
       "Failed to spawn process: No such file or directory"},
      {"bare name found nowhere",
       {"quillo-no-such-program", {}, std::nullopt},
       "Failed to spawn process: program not found"},
      {"not executable", {not_executable, {}, std::nullopt}, "Failed to spawn process: Permission denied"},
      {"working folder missing",
       {"/bin/true", {}, std::string("/no/such/dir")},
       "Failed to spawn process: No such file or directory"},
      {"NUL inside an argument",
       {"/bin/echo", {std::string("a\0b", 3)}, std::nullopt},
       "Failed to spawn process: nul byte found in provided data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeApp app;
    BuildAbort abort;
    auto r = run_streaming(app, abort, c.program, "preparing");
    ASSERT_TRUE(failed(r));
    EXPECT_EQ(error_of(r), c.error);
    EXPECT_FALSE(abort.get());
    EXPECT_TRUE(app.events().empty());
  }
}

TEST(StepRunner, BareNamesAreFoundOnPath) {
  TempDir dir;
  dir.script("bin/quillo-stand-in", "echo found \"$@\"");
  // Copied into a string, since the pointer from getenv may no longer be valid after setenv
  // changes the variable.
  const std::string old_path = std::getenv("PATH");
  ::setenv("PATH", (dir.path() + "/bin:" + old_path).c_str(), 1);
  FakeApp app;
  BuildAbort abort;
  // PATH is put back right after this call and before the first assertion, because a failing
  // ASSERT leaves the test at once and later tests would inherit the changed value.
  auto r = run_streaming(app, abort, {"quillo-stand-in", {"a b", "c"}, dir.path()}, "installing");
  ::setenv("PATH", old_path.c_str(), 1);
  ASSERT_FALSE(failed(r)) << error_of(r);
  EXPECT_EQ(lines_of(app, "stdout"), std::vector<std::string>{"found a b c"});
}

TEST(StepRunner, AbortEndsTheWholeTree) {
  TempDir dir;
  FakeApp app;
  BuildAbort abort;
  // With no step running there is nothing to end, so the call reports false.
  EXPECT_FALSE(abort_build(abort));
  // Starts a direct child, a grandchild below a second shell, and a process that setsid moves to
  // its own session, which a signal to the step's process group alone would miss. The grandchild's
  // pid is written by another shell, so the script waits for that file before it prints "ready";
  // by then all three pid files are filled.
  const std::string script =
      "sleep 1000 & echo $! > " + (dir / "child") + "; sh -c 'sleep 1000 & echo $! > " + (dir / "grandchild") +
      "; wait' &"
      " setsid sleep 1000 & echo $! > " +
      (dir / "own-session") + "; while [ ! -s " + (dir / "grandchild") + " ]; do sleep 0.01; done; echo ready; wait";
  // Starts as an error, so the test fails if the thread stores no result. The thread writes it and
  // the test reads it only after join.
  Result<int> r = Error{"not run"};
  std::thread runner([&] { r = run_sh(app, abort, script); });
  ASSERT_TRUE(app.wait_line("ready"));
  EXPECT_TRUE(abort.get().has_value());
  EXPECT_TRUE(abort_build(abort));
  runner.join();
  ASSERT_FALSE(failed(r)) << error_of(r);
  // SIGKILL is 9, so the expected code is 137.
  EXPECT_EQ(std::get<int>(r), 128 + SIGKILL);
  for (const char* name : {"child", "grandchild", "own-session"}) {
    const pid_t pid = read_pid(dir / name);
    ASSERT_GT(pid, 0) << name;
    EXPECT_TRUE(ended(pid)) << name << " " << pid << " still runs";
  }
  EXPECT_FALSE(abort.get());
  EXPECT_FALSE(abort_build(abort)) << "nothing runs any more";
}

TEST(StepRunner, AChildHoldingTheOutputKeepsTheStepOpenAndAbortable) {
  {  // The step ends once the child has written its last line.
    FakeApp app;
    BuildAbort abort;
    // The shell exits at once, but the subshell still holds its stdout. The step waits for that
    // output to close, so "late" is delivered and the code is still the shell's own 0.
    auto r = run_sh(app, abort, "(sleep 0.3; echo late) & exit 0");
    ASSERT_FALSE(failed(r)) << error_of(r);
    EXPECT_EQ(std::get<int>(r), 0);
    EXPECT_EQ(lines_of(app, "stdout"), std::vector<std::string>{"late"});
  }
  {  // After the program ended, the lingering child can still be aborted; the step then fails.
    FakeApp app;
    BuildAbort abort;
    Result<int> r = Error{"not run"};
    std::thread runner([&] { r = run_sh(app, abort, "sleep 1000 & echo started; exit 0"); });
    ASSERT_TRUE(app.wait_line("started"));
    // Tries again while an id is set and the abort is not accepted, and stops as soon as one is
    // accepted or the step has cleared its id.
    while (abort.get() && !abort_build(abort)) {
    }
    runner.join();
    ASSERT_FALSE(failed(r)) << error_of(r);
    // The shell itself exited with 0, yet the accepted abort decides the result: 137.
    EXPECT_EQ(std::get<int>(r), 128 + SIGKILL);
  }
}

// Being able to start is what counts: /bin/false exits with 1 and is still available, while a
// missing path or a name not on PATH is not.
TEST(ToolAvailable, StartsAndWaits) {
  EXPECT_TRUE(tool_available("sh"));
  EXPECT_TRUE(tool_available("/bin/false")) << "the exit code is ignored";
  EXPECT_FALSE(tool_available("/no/such/tool"));
  EXPECT_FALSE(tool_available("quillo-no-such-tool"));
}

}  // namespace
}  // namespace quillo::packaging
