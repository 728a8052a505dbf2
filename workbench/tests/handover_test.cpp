/*
 * Checks which file a start of the workbench opens and how a later start passes its arguments to
 * the running one. The first tests call the functions directly with a fake app that records events
 * and window presentations. The HandOver tests run the probe as real processes in different
 * folders and read what the first one prints. A first start resolves a relative path against its
 * own folder, whereas a later start's path is checked against the running instance's folder.
 */
#include "handover/handover.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "fake_app.hpp"
#include "test_process.hpp"

using testing_support::FakeApp;
using testing_support::Process;
using testing_support::TempDir;

namespace {

void touch(const std::string& path) { std::ofstream(path) << "{}"; }

}  // namespace

TEST(SetupHook, SendsTheFileOnceAfterTheDelayExactlyAsGiven) {
  auto app = std::make_shared<FakeApp>();
  // Taken before the hook is called, so the measured time cannot come out shorter than the real
  // delay.
  const auto start = std::chrono::steady_clock::now();
  quillo::setup_hook(*app, std::string("relative dir/Mein Bild.zoqapp"));
  const auto events = app->wait_events(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "open-file");
  EXPECT_EQ(events[0].payload, "relative dir/Mein Bild.zoqapp");
  EXPECT_GE(events[0].at - start, quillo::kOpenFileDelay);
  // Opening a file at the first start sends the event only; it does not present the window.
  EXPECT_EQ(app->presented(), 0);
}

TEST(SetupHook, TheSenderSendsOnceAndEnds) {
  FakeApp app;
  // The hook's thread body, run here: once it has returned, nothing more can be sent.
  quillo::emit_open_file_later(app, "a.zoqapp");
  // Asks for two events without waiting, so a count of one shows that there was no second.
  EXPECT_EQ(app.wait_events(2, std::chrono::seconds(0)).size(), 1u);
}

TEST(SetupHook, WithoutAFileStartsNoSender) {
  FakeApp app;
  // The result is false when no sender was started.
  EXPECT_FALSE(quillo::setup_hook(app, std::nullopt));
  EXPECT_EQ(app.wait_events(1, std::chrono::seconds(0)).size(), 0u);
}

TEST(FirstExistingArgument, SkipsTheProgramPathAndArgumentsThatNameNothing) {
  TempDir dir;
  touch(dir / "a.zoqapp");
  ::mkdir((dir / "folder").c_str(), 0700);
  const std::string a = dir / "a.zoqapp", folder = dir / "folder", missing = dir / "missing";
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> sent;
  };
  // The search begins after the program path and takes the first argument that exists, whether
  // file or folder. In {program, missing, a} the missing path is passed over and a is sent.
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{a}, std::nullopt},  // the program path itself is never sent
      {{"/usr/bin/quillo"}, std::nullopt},
      {{"/usr/bin/quillo", a}, a},
      {{"/usr/bin/quillo", missing, a}, a},
      {{"/usr/bin/quillo", "", folder}, folder},
      {{"/usr/bin/quillo", folder + "/", a}, folder + "/"},  // as given, not normalised
      {{"/usr/bin/quillo", missing}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(quillo::first_existing_argument(c.args), c.sent) << ::testing::PrintToString(c.args);
}

TEST(FirstStartFile, RelativePathsAreMadeAbsoluteAgainstTheStartsOwnFolder) {
  TempDir dir;
  touch(dir / "a.zoqapp");
  ::mkdir((dir / "sub").c_str(), 0700);
  const std::string a = dir / "a.zoqapp", program = "/usr/bin/quillo";
  struct Case {
    std::vector<std::string> args;
    std::string cwd;
    std::optional<std::string> opened;
  };
  // Only the first argument after the program is considered, unlike in first_existing_argument:
  // with a missing file first, the existing one behind it is not opened. Relative results are also
  // normalised, so "sub/../a.zoqapp" gives the same path as "a.zoqapp".
  const std::vector<Case> cases = {
      {{program, "a.zoqapp"}, dir.path(), a},
      {{program, "./a.zoqapp"}, dir.path(), a},
      {{program, "sub/../a.zoqapp"}, dir.path(), a},
      {{program, "../a.zoqapp"}, dir / "sub", a},
      {{program, "sub"}, dir.path(), dir / "sub"},                          // a folder is passed on too
      {{program, a}, "/", a},                                               // absolute: as given
      {{program, "a.zoqapp"}, "/", std::nullopt},                           // not there from that folder
      {{program, "missing.zoqapp", "a.zoqapp"}, dir.path(), std::nullopt},  // later arguments are ignored
      {{program}, dir.path(), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quillo::first_start_file(c.args, c.cwd), c.opened) << ::testing::PrintToString(c.args) << " in " << c.cwd;
  }
}

TEST(OnSecondInstance, PresentsTheWindowEvenWithoutAFile) {
  FakeApp app;
  // The program path exists on many systems but is not a candidate, so the window is presented
  // once and no event is sent.
  quillo::on_second_instance(app, {"/usr/bin/quillo"}, "/");
  EXPECT_EQ(app.presented(), 1);
  EXPECT_TRUE(app.events().empty());
}

// Two real processes: the running workbench's answer to later starts from another folder.
class HandOver : public ::testing::Test {
 protected:
  // The folders are declared before the process, so it is destroyed before they are. A runtime
  // folder of its own keeps the test apart from instances running elsewhere.
  TempDir runtime, running_dir, later_dir;
  std::unique_ptr<Process> first;

  std::vector<std::string> env() {
    return testing_support::environment_with(
        {{"XDG_RUNTIME_DIR", runtime.path()}, {"PROBE_ID", "org.example.handover"}});
  }

  void SetUp() override {
    touch(running_dir / "here.zoqapp");
    touch(later_dir / "there.zoqapp");
    first = std::make_unique<Process>(std::vector<std::string>{HANDOVER_PROBE}, running_dir.path(), env());
    // Waits until the first process is ready; a start made earlier could become the first instance
    // itself.
    ASSERT_EQ(first->read_line(), "\"first\"");
  }

  // What the running instance did for one later start, up to its "handled" line.
  std::vector<shell::json> later_start(const std::vector<std::string>& args) {
    std::vector<std::string> argv{HANDOVER_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    Process later(argv, later_dir.path(), env());
    // Exit status 0 means that the start was handed over and did not stay to run.
    EXPECT_EQ(later.wait(), 0);
    std::vector<shell::json> seen;
    // Also ends when the first process closes its output, so a crash there gives a short list and
    // not an endless wait.
    while (const auto line = first->read_line()) {
      const auto j = shell::json::parse(*line);
      if (j.contains("handled")) break;
      seen.push_back(j);
    }
    return seen;
  }
};

const shell::json kPresent = {{"present", true}};
shell::json open_file(const std::string& path) { return {{"event", "open-file"}, {"payload", path}}; }

TEST_F(HandOver, RelativePathsAreCheckedAgainstTheRunningInstancesFolder) {
  EXPECT_EQ(later_start({"here.zoqapp"}), (std::vector<shell::json>{kPresent, open_file("here.zoqapp")}));
  // Exists only where the later start runs: not sent.
  EXPECT_EQ(later_start({"there.zoqapp"}), (std::vector<shell::json>{kPresent}));
  // The first name is missing in the running instance's folder and is passed over, and the second
  // is sent exactly as typed.
  EXPECT_EQ(later_start({"there.zoqapp", "here.zoqapp"}),
            (std::vector<shell::json>{kPresent, open_file("here.zoqapp")}));
}

TEST_F(HandOver, AbsolutePathsFoldersAndArgumentsHoldingABar) {
  const std::string there = later_dir / "there.zoqapp";
  EXPECT_EQ(later_start({there}), (std::vector<shell::json>{kPresent, open_file(there)}));
  EXPECT_EQ(later_start({later_dir.path()}), (std::vector<shell::json>{kPresent, open_file(later_dir.path())}));
  // "x|<path>" arrives as two arguments; the second names a file.
  EXPECT_EQ(later_start({"x|" + there}), (std::vector<shell::json>{kPresent, open_file(there)}));
}

TEST_F(HandOver, LaterStartWithoutArgumentsOnlyFocuses) {
  EXPECT_EQ(later_start({}), (std::vector<shell::json>{kPresent}));
  // An argument that names nothing has the same effect as no argument.
  EXPECT_EQ(later_start({"/no/such/file.zoqapp"}), (std::vector<shell::json>{kPresent}));
}
