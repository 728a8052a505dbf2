// package_canvas, abort_build and build_canvas through the dispatcher, with real programs and
// stand-ins on PATH; the order of events and answers is what the page sees.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fake_app.hpp"
#include "packaging/build_abort.hpp"
#include "packaging/build_commands.hpp"
#include "packaging/dispatcher.hpp"
#include "packaging/settings.hpp"
#include "temp_dir.hpp"

namespace quillo::packaging {
namespace {

using testing_support::Entry;
using testing_support::FakeApp;
using testing_support::TempDir;
using Triple = std::vector<std::string>;

// Keeps only phase, stream and text, in the order of arrival, so a whole event list can be
// compared in one assertion.
std::vector<Triple> triples(const std::vector<Entry>& events) {
  std::vector<Triple> out;
  for (const auto& e : events) out.push_back({e.phase(), e.stream(), e.line()});
  return out;
}

// Builds the object form of a step. The key names must be spelled exactly so, since a key in
// another case counts as absent.
shell::json step(const std::string& phase, const std::string& program, std::vector<std::string> args = {}) {
  return {{"phase", phase}, {"program", program}, {"args", args}};
}

shell::json package_args(shell::json steps, const std::string& installer) {
  return {{"steps", std::move(steps)}, {"installerPath", installer}};
}

// A resource folder with stand-in tools and a packages folder with one staged package: the only
// places package_canvas runs programs from and on.
struct Staged {
  // Must stay the first member: the initializers below write files through it, and members are
  // initialized in the order of their declaration.
  TempDir dir;
  // The first folder is where `tools/` is looked up, the second is the one whose packages may be
  // worked on.
  PackagePlaces places{dir / "res", dir / "cache/packages"};
  // The package root. The layout below it matters to the command: executables are accepted from
  // `app/`, the script only directly in the root.
  std::string root = dir / "cache/packages/app-1";
  std::string exe = dir.write("cache/packages/app-1/app/App.exe", "ELF");
  // This name, beside the executable, is the only icon that `--set-icon` accepts.
  std::string icon = dir.write("cache/packages/app-1/app/app-icon.ico", "ICO");
  std::string script = dir.write("cache/packages/app-1/installer.nsi", "Name \"App\"\n");
  std::string installer = dir.write("cache/packages/app-1/out/App-setup.exe", "MZ");

  // The tools do not exist until these helpers are called, which lets a test leave one out.
  // Despite the `.exe` name the body is a shell script, and the returned path is what a step
  // passes as its program.
  std::string rcedit(const std::string& body) const { return dir.script("res/tools/rcedit.exe", body); }
  std::string makensis(const std::string& body) const { return dir.script("res/tools/nsis/makensis.exe", body); }
};

// Sends one call and blocks until it is answered. It waits for a single answer, so each use needs
// a fresh `FakeApp`.
Entry run_package(FakeApp& app, BuildContext& build, shell::json steps, const std::string& installer) {
  dispatch(app, build, "package_canvas", package_args(std::move(steps), installer), app.responder());
  EXPECT_TRUE(app.wait_answers(1));
  return app.answer();
}

// The name appears in the "Running ..." lines and in the exit errors. Both slashes separate, and a
// trailing separator or "." is dropped, so `a/b/.` gives `b`. Where no file name is left, as with
// a root, a drive, a bare share or a final "..", the input comes back whole. `\\server\share`
// counts as such a root, and only a part below it is a name.
TEST(StepDisplayName, FileNamePartAsAWindowsPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\tools\\rcedit.exe", "rcedit.exe"},
      {"/opt/quillo/tools/nsis/makensis.exe", "makensis.exe"},
      {"C:/mixed\\sep/makensis.exe", "makensis.exe"},
      {"npm", "npm"},
      {"tools\\nsis\\", "nsis"},
      {"a/b/.", "b"},
      {"C:\\", "C:\\"},
      {"C:", "C:"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\x.exe", "x.exe"},
      {"/", "/"},
      {"", ""},
      {".", "."},
      {"a\\..", "a\\.."},
  };
  for (const auto& [program, name] : cases) EXPECT_EQ(step_display_name(program), name) << program;
}

// An empty step list is valid and leaves just the installer check, so the two "moving" lines are
// all the page gets before the answer.
TEST(PackageCanvas, NoStepsAndTheInstallerThere) {
  Staged staged;
  FakeApp app;
  BuildContext build(staged.places);
  const Entry answer = run_package(app, build, shell::json::array(), staged.installer);
  EXPECT_EQ(answer.kind, Entry::Resolved);
  EXPECT_EQ(answer.payload, staged.installer);
  EXPECT_EQ(triples(app.events()), (std::vector<Triple>{{"moving", "info", "Verifying installer..."},
                                                        {"moving", "info", "Installer at " + staged.installer}}));
  EXPECT_EQ(app.log().back().kind, Entry::Resolved) << "the answer comes last";
}

// The check asks whether the path exists, not whether it is a regular file, which is why a folder
// passes. Other tests rely on this and give the package root as the installer.
TEST(PackageCanvas, InstallerChecks) {
  Staged staged;
  struct Case {
    const char* why;
    std::string path;
    bool produced;
  } cases[] = {
      {"missing", staged.root + "/out/missing-setup.exe", false},
      {"a folder passes", staged.root, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeApp app;
    BuildContext build(staged.places);
    const Entry answer = run_package(app, build, shell::json::array(), c.path);
    if (c.produced) {
      EXPECT_EQ(answer.payload, c.path);
    } else {
      EXPECT_EQ(answer.kind, Entry::Rejected);
      EXPECT_EQ(answer.payload, "Installer was not produced at " + c.path);
      // The first line is sent before the check, so it appears on failure too, and "Installer at"
      // does not follow.
      EXPECT_EQ(triples(app.events()), (std::vector<Triple>{{"moving", "info", "Verifying installer..."}}));
    }
  }
}

// Checks that all output of a step arrives before the next step is announced, and that everything
// arrives before the answer.
TEST(PackageCanvas, StepsRunInOrderAndTheirLinesComeFirst) {
  Staged staged;
  // Echoing `$*` makes the received arguments visible, including the quotes inside `My "App"`,
  // which must arrive unchanged.
  const std::string first = staged.rcedit("echo \"rcedit $*\"");
  // The 5000 lines give enough output for a lost or reordered line to show, and the single line on
  // standard error comes through the other stream.
  const std::string second =
      staged.makensis("i=0; while [ $i -lt 5000 ]; do echo line$i; i=$((i+1)); done; echo warn >&2");
  FakeApp app;
  BuildContext build(staged.places);
  const Entry answer =
      run_package(app, build,
                  {step("preparing", first, {staged.exe, "--set-icon", staged.icon}),
                   step("preparing", first, {staged.exe, "--set-version-string", "ProductName", "My \"App\""}),
                   step("building", second, {staged.script})},
                  staged.installer);
  ASSERT_EQ(answer.kind, Entry::Resolved) << answer.payload.dump();

  const auto log = app.log();
  // Two runs of rcedit give an announcement and a line each (4), then come the makensis
  // announcement (1), its output (5000), the warning (1), the two "moving" lines and the answer,
  // 5009 in all. The fixed positions used below depend on this total, so the test stops if it
  // differs.
  ASSERT_EQ(log.size(), 2u + 2 + 1 + 5000 + 1 + 2 + 1);
  EXPECT_EQ(triples({log[0], log[1], log[2], log[3]}),
            (std::vector<Triple>{
                {"preparing", "info", "Running rcedit.exe"},
                {"preparing", "stdout", "rcedit " + staged.exe + " --set-icon " + staged.icon},
                {"preparing", "info", "Running rcedit.exe"},
                {"preparing", "stdout", "rcedit " + staged.exe + " --set-version-string ProductName My \"App\""}}));
  EXPECT_EQ(triples({log[4]}), (std::vector<Triple>{{"building", "info", "Running makensis.exe"}}));
  int next = 0;
  // Covers positions 5 to 5005, which are the 5000 numbered lines plus the warning. The last three
  // entries are checked separately.
  for (std::size_t i = 5; i < log.size() - 3; ++i) {
    ASSERT_EQ(log[i].phase(), "building");
    // The warning may land anywhere among the numbered lines, so it is passed over without
    // advancing the counter.
    if (log[i].stream() == "stdout") {
      EXPECT_EQ(log[i].line(), "line" + std::to_string(next++));
    }
  }
  EXPECT_EQ(next, 5000);
  EXPECT_EQ(log[log.size() - 3].line(), "Verifying installer...");
  EXPECT_EQ(log[log.size() - 2].line(), "Installer at " + staged.installer);
  EXPECT_EQ(log.back().kind, Entry::Resolved);
}

// Every step is checked before the first one starts, so one bad step must keep the good ones from
// running too. The cases cover the choice of program, then the target and options of rcedit, then
// the script given to makensis.
TEST(PackageCanvas, RunsOnlyItsToolsOnStagedFilesAndRefusesBeforeAnythingRuns) {
  Staged staged;
  const std::string ran = staged.dir / "ran";
  const std::string rcedit = staged.rcedit("touch " + ran);
  const std::string makensis = staged.makensis("touch " + ran);
  // These two have the same names and layout as staged files but lie outside the packages folder,
  // so only their location can get them refused.
  const std::string outside_exe = staged.dir.write("elsewhere/app/App.exe", "ELF");
  const std::string outside_nsi = staged.dir.write("elsewhere/installer.nsi", "");
  // `linked` is a real folder whose entries are links to the outside. Its paths begin with the
  // packages folder as text, so a plain prefix comparison would accept them; the refusals below
  // require the links to be resolved.
  std::filesystem::create_directories(staged.dir / "cache/packages/linked");
  std::filesystem::create_directory_symlink(staged.dir / "elsewhere/app", staged.dir / "cache/packages/linked/app");
  std::filesystem::create_symlink(outside_nsi, staged.dir / "cache/packages/linked/installer.nsi");
  const std::string packages = staged.dir / "cache/packages";
  const std::string tools =
      "package_canvas runs only the workbench's tools/rcedit.exe and tools/nsis/makensis.exe; refused: ";
  // The refused arguments follow the colon. Without a target nothing follows, so that case expects
  // this text as it is.
  const std::string exe_only = "rcedit.exe edits only an executable staged in " + packages + "; refused: ";
  // Here all arguments are listed, joined by spaces, as the case with an extra option shows.
  const std::string nsi_only = "makensis.exe compiles only an installer.nsi staged in " + packages + "; refused: ";
  struct Case {
    const char* why;
    shell::json step;
    // The full rejection text. Option errors name the option, not its value:
    // `--set-version-string` takes a name and a value, so with `ProductName` alone it is reported
    // itself.
    std::string refusal;
  } cases[] = {
      {"a program of the system", step("building", "/bin/sh", {"-c", "touch " + ran}), tools + "/bin/sh"},
      {"a tool named without its folder", step("preparing", "tools/rcedit.exe", {staged.exe}),
       tools + "tools/rcedit.exe"},
      {"a copy of a tool elsewhere", step("preparing", staged.dir.script("rcedit.exe", "touch " + ran), {staged.exe}),
       tools + (staged.dir / "rcedit.exe")},
      {"rcedit without a target", step("preparing", rcedit), exe_only},
      {"rcedit on a file outside the packages", step("preparing", rcedit, {outside_exe}), exe_only + outside_exe},
      {"rcedit on a file beside the app folder", step("preparing", rcedit, {staged.root + "/installer.nsi"}),
       exe_only + staged.root + "/installer.nsi"},
      {"rcedit through a linked app folder", step("preparing", rcedit, {packages + "/linked/app/App.exe"}),
       exe_only + packages + "/linked/app/App.exe"},
      {"rcedit with another icon", step("preparing", rcedit, {staged.exe, "--set-icon", "/tmp/x.ico"}),
       "rcedit.exe sets only the staged app-icon.ico beside the executable; refused: /tmp/x.ico"},
      {"rcedit with an unknown option", step("preparing", rcedit, {staged.exe, "--get-version-string", "ProductName"}),
       "rcedit.exe option refused: --get-version-string"},
      {"rcedit with a value missing", step("preparing", rcedit, {staged.exe, "--set-version-string", "ProductName"}),
       "rcedit.exe option refused: --set-version-string"},
      {"makensis with an option", step("building", makensis, {"-X!system id", staged.script}),
       nsi_only + "-X!system id " + staged.script},
      {"makensis on another script", step("building", makensis, {outside_nsi}), nsi_only + outside_nsi},
      {"makensis through a link", step("building", makensis, {packages + "/linked/installer.nsi"}),
       nsi_only + packages + "/linked/installer.nsi"},
      {"makensis on a script not in a package root",
       step("building", makensis, {staged.dir.write("cache/installer.nsi", "")}),
       nsi_only + (staged.dir / "cache/installer.nsi")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    FakeApp app;
    BuildContext build(staged.places);
    // A good step first: nothing may run when any step is refused.
    const Entry answer =
        run_package(app, build, {step("building", makensis, {staged.script}), c.step}, staged.installer);
    EXPECT_EQ(answer.kind, Entry::Rejected);
    EXPECT_EQ(answer.payload, c.refusal);
    // Not even the "Running" line of the good first step is sent, so the page sees the refusal
    // alone.
    EXPECT_TRUE(app.events().empty());
    EXPECT_FALSE(std::filesystem::exists(ran));
  }

  // The tools are found as the page resolves them, also below `_up_/`.
  const std::string up = staged.dir.script("res/_up_/tools/rcedit.exe", "touch " + ran);
  FakeApp app;
  BuildContext build(staged.places);
  EXPECT_EQ(run_package(app, build, {step("preparing", up, {staged.exe})}, staged.installer).kind, Entry::Resolved);
  EXPECT_TRUE(std::filesystem::exists(ran));
}

// After a failure no later step starts and the installer is not verified, although it exists. The
// announcement goes out before the program is started, so both cases leave exactly one event.
TEST(PackageCanvas, AFailingStepStopsTheBuild) {
  struct Case {
    const char* why;
    // With an empty body the script is never written. The path is still the permitted one, so the
    // step passes the checks and fails only when it is started.
    std::string body;  // of rcedit.exe; none: it is missing
    std::string error;
  } cases[] = {
      {"non-zero exit", "exit 2", "rcedit.exe exited with code 2"},
      {"missing program", "", "Failed to spawn process: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Set up anew for each case, as the `rcedit.exe` of the first case would otherwise still be
    // there for the second.
    Staged staged;
    const std::string marker = staged.dir / "second-ran";
    if (!c.body.empty()) staged.rcedit(c.body);
    const std::string later = staged.makensis("touch " + marker);
    FakeApp app;
    BuildContext build(staged.places);
    const Entry answer = run_package(app, build,
                                     {step("preparing", staged.dir / "res/tools/rcedit.exe", {staged.exe}),
                                      step("building", later, {staged.script})},
                                     staged.installer);
    EXPECT_EQ(answer.kind, Entry::Rejected);
    EXPECT_EQ(answer.payload, c.error);
    EXPECT_EQ(triples(app.events()), (std::vector<Triple>{{"preparing", "info", "Running rcedit.exe"}}));
    EXPECT_FALSE(std::filesystem::exists(marker));
  }
}

// Three calls share one context: an abort with nothing running, the build, and an abort while it
// runs. The call numbers given to `responder` tell their answers apart.
TEST(PackageCanvas, AbortWhileTheCompilerRuns) {
  Staged staged;
  // `exec` turns the shell into the sleeping process, so ending the process that was started is
  // enough to end the step. The echo before it signals that the step is under way.
  const std::string compiler = staged.makensis("echo compiling; exec sleep 1000");
  FakeApp app;
  BuildContext build(staged.places);
  dispatch(app, build, "abort_build", shell::json::object(), app.responder(1));
  dispatch(app, build, "package_canvas", package_args({step("building", compiler, {staged.script})}, staged.installer),
           app.responder(2));
  // Without this wait the second abort could arrive before there is a program to stop, and its
  // answer would depend on timing.
  ASSERT_TRUE(app.wait_line("compiling"));
  dispatch(app, build, "abort_build", shell::json::object(), app.responder(3));
  ASSERT_TRUE(app.wait_answers(3));

  std::vector<std::pair<int, shell::json>> answers;
  for (const auto& e : app.log())
    if (e.kind != Entry::Event) answers.emplace_back(e.call, e.payload);
  // The build and the abort that ends it may answer in either order, so the answers are sorted by
  // call number before they are compared.
  std::sort(answers.begin(), answers.end(), [](auto& a, auto& b) { return a.first < b.first; });
  // A program ended by a signal is reported as 128 plus the signal number; SIGKILL is 9, hence
  // 137. An aborted build thus looks like any step that exits with an error.
  EXPECT_EQ(answers, (std::vector<std::pair<int, shell::json>>{
                         {1, false}, {2, "makensis.exe exited with code 137"}, {3, true}}));
  // The installer does exist here, so only the stop after the killed step keeps this line away.
  for (const auto& e : app.events()) EXPECT_NE(e.line(), "Verifying installer...");
}

// The second build is requested while the first sleeps for 0.3 seconds. If both ran at once, the
// quick one would announce its step before the first was answered.
TEST(PackageCanvas, OneBuildAtATime) {
  Staged staged;
  const std::string slow = staged.rcedit("sleep 0.3; echo first-done");
  const std::string fast = staged.makensis("echo second");
  FakeApp app;
  BuildContext build(staged.places);
  // The package root serves as the installer, since an existing folder passes the check.
  dispatch(app, build, "package_canvas", package_args({step("preparing", slow, {staged.exe})}, staged.root),
           app.responder(1));
  dispatch(app, build, "package_canvas", package_args({step("building", fast, {staged.script})}, staged.root),
           app.responder(2));
  ASSERT_TRUE(app.wait_answers(2));
  const auto log = app.log();
  // These are positions in the log. If the second build never announces its step, its position
  // stays 0 and the comparison below fails.
  std::size_t first_answer = 0, second_started = 0;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].kind == Entry::Resolved && log[i].call == 1) first_answer = i;
    if (log[i].line() == "Running makensis.exe") second_started = i;
  }
  EXPECT_GT(second_started, first_answer);
}

// build_canvas with stand-in npm, npx and native build program on a PATH of their own.
class BuildCanvas : public ::testing::Test {
 protected:
  // PATH belongs to the whole process. The old value is copied into a string at once, because the
  // pointer from `getenv` need not stay valid after `setenv`.
  void SetUp() override {
    old_path_ = std::getenv("PATH");
    ::setenv("PATH", (tools_.path() + "/bin").c_str(), 1);
    project_ = dir_ / "project";
    std::filesystem::create_directories(project_);
    bundle_ = project_ + "/src-" + std::string(settings::kShellToolName) + "/target/release/bundle";
  }
  // Runs after a failed assertion as well, so later tests do not inherit the replaced PATH.
  void TearDown() override { ::setenv("PATH", old_path_.c_str(), 1); }

  // Tests call this again after `all_tools` to replace a single program with one that fails.
  void tool(const std::string& name, const std::string& body) { tools_.script("bin/" + name, body); }
  void all_tools() {
    tool(std::string(settings::kNativeBuildProgram), "exit 0");
    tool("npm", "echo \"npm $* in $(/bin/pwd)\"; echo 'npm warn deprecated' >&2");
    // Leaves two installers of different size. `truncate` sets the length without writing data,
    // and at 5000000 bytes against 3000000 the `.msi` has to be picked.
    tool("npx", "echo \"npx $*\"; /bin/mkdir -p " + bundle_ + "/msi " + bundle_ + "/nsis; " +
                    "/usr/bin/truncate -s 5000000 " + bundle_ + "/msi/App.msi; " + "/usr/bin/truncate -s 3000000 " +
                    bundle_ + "/nsis/App-setup.exe");
  }

  // Uses the fixture's own app, so it serves for one call per test. Further calls in the same test
  // bring a `FakeApp` of their own but share `build_`, which has to stay usable after a failed
  // build.
  Entry build(const std::string& dir) {
    dispatch(app_, build_, "build_canvas", {{"buildDir", dir}}, app_.responder());
    EXPECT_TRUE(app_.wait_answers(1));
    return app_.answer();
  }

  TempDir tools_, dir_;
  std::string old_path_, project_, bundle_;
  FakeApp app_;
  BuildContext build_{{}};
};

TEST_F(BuildCanvas, BuildsAndFindsTheLargestInstaller) {
  all_tools();
  const Entry answer = build(project_);
  ASSERT_EQ(answer.kind, Entry::Resolved) << answer.payload.dump();
  EXPECT_EQ(answer.payload, bundle_ + "/msi/App.msi");
  const std::string tool(settings::kShellToolName);
  // Standard error interleaves with standard output as the two readers send it.
  std::vector<Triple> out, err;
  // The order is fixed within each stream but not between them, so each is compared on its own.
  for (auto& t : triples(app_.events())) (t[1] == "stderr" ? err : out).push_back(t);
  EXPECT_EQ(err, (std::vector<Triple>{{"installing", "stderr", "npm warn deprecated"}}));
  EXPECT_EQ(out, (std::vector<Triple>{{"preparing", "info", "Checking toolchain..."},
                                      {"installing", "info", "Running npm install..."},
                                      {"installing", "stdout", "npm install --no-audit --no-fund in " + project_},
                                      {"building", "info", "Running " + tool + " build..."},
                                      {"building", "stdout", "npx " + tool + " build"},
                                      {"moving", "info", "Installer at " + bundle_ + "/msi/App.msi"}}));
}

// The folder is tested before the toolchain check is announced, so a wrong path produces the
// rejection and nothing else.
TEST_F(BuildCanvas, MissingBuildDirSendsNoEvent) {
  all_tools();
  const Entry answer = build(dir_ / "nowhere");
  EXPECT_EQ(answer.payload, "Build directory does not exist: " + (dir_ / "nowhere"));
  EXPECT_TRUE(app_.events().empty());
}

// The tools are probed in a fixed order: a missing npm is reported before the native build program
// is looked at.
TEST_F(BuildCanvas, ToolchainMessages) {
  const std::string npm_message = "Node.js / npm is required to build installers. Install from " +
                                  std::string(settings::kNodeDownloadUrl) + " and try again.";
  const std::string toolchain_message = "The " + std::string(settings::kToolchainName) +
                                        " toolchain is required to build installers. Install from " +
                                        std::string(settings::kToolchainDownloadUrl) + " and try again.";
  tool("npx", "exit 0");
  const std::string probed = dir_ / "probed";
  tool(std::string(settings::kNativeBuildProgram), "echo x > " + probed);
  EXPECT_EQ(build(project_).payload, npm_message);
  EXPECT_FALSE(std::filesystem::exists(probed)) << "the native build program is not probed";
  EXPECT_EQ(triples(app_.events()), (std::vector<Triple>{{"preparing", "info", "Checking toolchain..."}}));

  // Now the other way round: npm is there and the native build program is gone, so the second
  // message has to come.
  std::filesystem::remove(tools_ / ("bin/" + std::string(settings::kNativeBuildProgram)));
  tool("npm", "exit 0");
  FakeApp other;
  dispatch(other, build_, "build_canvas", {{"buildDir", project_}}, other.responder());
  ASSERT_TRUE(other.wait_answers(1));
  EXPECT_EQ(other.answer().payload, toolchain_message);
}

// Goes through the stages one by one: npm fails, then npm passes and the build fails, then both
// pass but leave no bundle. Each rejection names its own stage.
TEST_F(BuildCanvas, StepFailures) {
  all_tools();
  tool("npm", "exit 3");
  EXPECT_EQ(build(project_).payload, "npm install exited with code 3");

  FakeApp second;
  tool("npm", "exit 0");
  tool("npx", "exit 1");
  dispatch(second, build_, "build_canvas", {{"buildDir", project_}}, second.responder());
  ASSERT_TRUE(second.wait_answers(1));
  EXPECT_EQ(second.answer().payload, std::string(settings::kShellToolName) + " build exited with code 1");

  FakeApp third;
  // Exit code 0 alone does not count as a finished build; the bundle folder must be there too.
  tool("npx", "exit 0");
  dispatch(third, build_, "build_canvas", {{"buildDir", project_}}, third.responder());
  ASSERT_TRUE(third.wait_answers(1));
  EXPECT_EQ(third.answer().payload, "Bundle directory not found: " + bundle_);
}

// find_installer_artifact over folder layouts.
class ArtifactFinder : public ::testing::Test {
 protected:
  std::string bundle() const { return dir_ / "bundle"; }
  // Creates an empty file and extends it to the given length, so large sizes cost no writing. A
  // failed assertion in here leaves only this helper, not the calling test.
  void file(const std::string& rel, off_t size) {
    const std::string p = dir_.write("bundle/" + rel, "");
    ASSERT_EQ(::truncate(p.c_str(), size), 0);
  }
  TempDir dir_;
};

// Candidates lie exactly one folder below the bundle, and their extension, taken after the last
// dot, must match in lower case. The largest wins: `app.deb.txt` has 99 bytes but ends in `txt`,
// so `app.tar.deb` with 1 byte is found.
TEST_F(ArtifactFinder, Layouts) {
  struct Case {
    const char* why;
    std::vector<std::pair<std::string, off_t>> files;
    std::string found;  // relative to the bundle; "" = none
  } cases[] = {
      {"largest wins", {{"msi/App.msi", 5000000}, {"nsis/App.exe", 3000000}}, "msi/App.msi"},
      {"every kind counts",
       {{"appimage/App.AppImage", 10}, {"deb/app.deb", 9}, {"dmg/a.dmg", 8}},
       "appimage/App.AppImage"},
      {"extension letter case is exact", {{"nsis/App.EXE", 10}}, ""},
      {"directly in the bundle folder", {{"App.msi", 10}}, ""},
      {"two levels below", {{"msi/deeper/App.msi", 10}}, ""},
      {"a leading dot is no extension", {{"msi/.msi", 10}}, ""},
      {"after the last dot", {{"deb/app.tar.deb", 1}, {"deb/app.deb.txt", 99}}, "deb/app.tar.deb"},
      {"empty bundle", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Clears the files of the previous case, which could otherwise win by size.
    std::filesystem::remove_all(bundle());
    std::filesystem::create_directories(bundle());
    for (const auto& [rel, size] : c.files) file(rel, size);
    const auto r = find_installer_artifact(bundle());
    if (c.found.empty()) {
      ASSERT_TRUE(failed(r));
      EXPECT_EQ(error_of(r), "No installer artifact found under " + bundle());
    } else {
      ASSERT_FALSE(failed(r)) << error_of(r);
      EXPECT_EQ(std::get<std::string>(r), bundle() + "/" + c.found);
    }
  }
}

// A later file replaces the current choice only if it is strictly larger. With three files of 100
// bytes the first one met stays.
TEST_F(ArtifactFinder, EqualSizesKeepTheFirstListed) {
  file("a/one.msi", 100);
  file("b/two.msi", 100);
  file("c/three.msi", 100);
  std::string first;  // the system's listing order decides
  // Listing order is not sorted, so the test reads the first folder from the system instead of
  // assuming `a`.
  for (const auto& e : std::filesystem::directory_iterator(bundle())) {
    first = e.path().string();
    break;
  }
  const auto r = find_installer_artifact(bundle());
  ASSERT_FALSE(failed(r));
  // Each folder holds one file, so comparing the parent folder is enough to identify the winner.
  EXPECT_EQ(std::filesystem::path(std::get<std::string>(r)).parent_path().string(), first);
}

TEST_F(ArtifactFinder, LinkedFoldersAndErrors) {
  // The path climbs out of the bundle, so the file lies beside it and can be reached only through
  // the link made below.
  file("../elsewhere/App.deb", 10);
  std::filesystem::create_directories(bundle());
  std::filesystem::create_directory_symlink(dir_ / "elsewhere", bundle() + "/linked");
  auto r = find_installer_artifact(bundle());
  ASSERT_FALSE(failed(r)) << error_of(r);
  // Linked folders are searched, and the result keeps the path through the link instead of the
  // resolved target.
  EXPECT_EQ(std::get<std::string>(r), bundle() + "/linked/App.deb");

  r = find_installer_artifact(dir_ / "missing");
  EXPECT_EQ(error_of(r), "Bundle directory not found: " + (dir_ / "missing"));

  // A sub-folder that cannot be listed; root reads every folder, so it searches as nobody.
  std::filesystem::create_directories(bundle() + "/locked");
  ::chmod((bundle() + "/locked").c_str(), 0);
  ::chmod(dir_.path().c_str(), 0755);
  // The search below runs in a child process, and a failed assertion there would not reach this
  // one. The child therefore sends its result as text through this pipe.
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // Giving up root cannot be undone within a process, so it happens in a child that ends right
  // afterwards.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group has to change first, because after `setuid` the process no longer has the right to
    // do it. An ordinary user skips this, since mode 0 already shuts them out. If the change
    // fails, no text is sent and the final comparison fails.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const auto found = find_installer_artifact(bundle());
    const std::string text = failed(found) ? error_of(found) : "found " + std::get<std::string>(found);
    // The child leaves through `_exit` on each path, so it never returns into the test framework
    // or runs the fixture's cleanup a second time.
    if (::write(pipe_fds[1], text.data(), text.size()) < 0) ::_exit(3);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string text(256, '\0');
  // The parent has closed its own write end, so this returns 0 once a child that sent nothing has
  // exited, instead of waiting forever.
  const ssize_t n = ::read(pipe_fds[0], text.data(), text.size());
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod((bundle() + "/locked").c_str(), 0755);
  // Cuts the buffer to what was received; an error or an empty pipe gives an empty string.
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  // `linked/App.deb` is still in the bundle, yet the result is an error: a sub-folder that cannot
  // be listed fails the whole search instead of being skipped.
  EXPECT_EQ(text, "Permission denied");
}

}  // namespace
}  // namespace quillo::packaging
