// The two outside programs shipped beside the workbench: rcedit.exe storing resources that read
// back, and makensis.exe running the real NSIS compiler.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "exe_resources/exe_resources.hpp"
#include "fake_app.hpp"
#include "packaging/build_abort.hpp"
#include "packaging/dispatcher.hpp"
#include "temp_dir.hpp"

namespace quillo::packaging {
namespace {

using testing_support::Entry;
using testing_support::FakeApp;
using testing_support::TempDir;

struct ProcessRun {
  int code;
  std::string output;  // stdout and stderr
};

// The command goes through a shell, so callers quote their paths. The added 2>&1 applies to the
// last command in the string, which is enough as callers pass a single one.
ProcessRun run(const std::string& command) {
  std::string out;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  // pclose waits for the shell and returns a wait status, which holds an exit code only after a
  // normal exit. An end by signal becomes -1, so it can't be mistaken for success.
  const int status = ::pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Inside single quotes the shell takes every character literally, except a single quote, which
// would end the quoting; `s` must not contain one.
std::string quote(const std::string& s) { return "'" + s + "'"; }

// The built tools in their resource folder, and a packages folder below `dir`.
PackagePlaces built_tools(const TempDir& dir) {
  // Goes up two levels, from the program to its folder and then to the folder above it, which is
  // the resource folder.
  return {std::filesystem::path(RCEDIT_EXE).parent_path().parent_path(), dir / "cache/packages"};
}

// A one-image ICO holding a PNG, as the packaging page writes it.
std::string tiny_ico() {
  // The explicit length keeps the NUL bytes: 8 for the signature, 4 for the chunk length, 4 for
  // "IHDR" and 13 of header data make 29. The image has no pixels, which is enough because the
  // tests compare bytes and don't draw it.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29);
  // The 6-byte header (reserved 0, type 1, one image) and the first 8 bytes of the directory
  // entry: 16 by 16, no palette, one plane, 32 bits per pixel.
  std::string ico("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14);
  const uint32_t size = static_cast<uint32_t>(png.size());
  // The entry ends with the image's size and offset, both little-endian: 29 becomes 1d 00 00 00,
  // and the offset is 0x16, that is 22, the 6 header bytes plus one 16-byte entry.
  for (int i = 0; i < 4; ++i) ico += static_cast<char>((size >> (8 * i)) & 0xff);
  ico += std::string("\x16\0\0\0", 4);
  return ico + png;
}

// Three separate edits of the same file have to add up: the last one changes only ProductName, and
// the icon, the description and both versions from the earlier runs must survive it.
TEST(Rcedit, StampedResourcesReadBackAndTheProgramStillRuns) {
  TempDir dir;
  const std::string exe = dir / "App.exe";
  std::filesystem::copy_file("/bin/true", exe);
  const std::string icon = dir.write("app-icon.ico", tiny_ico());

  ProcessRun r = run(quote(RCEDIT_EXE) + " " + quote(exe) + " --set-icon " + quote(icon));
  ASSERT_EQ(r.code, 0) << r.output;
  r = run(quote(RCEDIT_EXE) + " " + quote(exe) +
          " --set-version-string ProductName 'My \"App\": 1' --set-version-string FileDescription 'My \"App\": 1'"
          " --set-file-version 1.2.3 --set-product-version 1.2.3.4");
  ASSERT_EQ(r.code, 0) << r.output;
  r = run(quote(RCEDIT_EXE) + " " + quote(exe) + " --set-version-string ProductName Renamed");
  ASSERT_EQ(r.code, 0) << r.output;

  const auto read = exe_resources::read_exe_resources(exe);
  ASSERT_TRUE(read.resources) << read.error;
  EXPECT_EQ(read.resources->icon, tiny_ico());
  EXPECT_EQ(read.resources->version_string("ProductName"), "Renamed");
  EXPECT_EQ(read.resources->version_string("FileDescription"), "My \"App\": 1");
  EXPECT_EQ(read.resources->file_version, "1.2.3");
  EXPECT_EQ(read.resources->product_version, "1.2.3.4");
  // Dropping the first 22 bytes, header and entry, leaves just the PNG.
  EXPECT_EQ(exe_resources::png_from_ico(read.resources->icon), tiny_ico().substr(22));

  EXPECT_EQ(run(quote(exe)).code, 0) << "the stamped program runs";
  // copy_file took over the mode of /bin/true, and stamping must keep it, or the program could
  // lose its executable bit.
  EXPECT_TRUE(std::filesystem::status(exe).permissions() == std::filesystem::status("/bin/true").permissions());
  r = run(quote(RCEDIT_EXE) + " " + quote(exe) + " --get-version-string FileDescription");
  EXPECT_EQ(r.output, "My \"App\": 1\n");

  // Restamping replaces the record rather than piling records up.
  const auto size = std::filesystem::file_size(exe);
  // The same value gives a record of the same length, so any growth would mean that the old record
  // was left in the file.
  ASSERT_EQ(run(quote(RCEDIT_EXE) + " " + quote(exe) + " --set-version-string ProductName Renamed").code, 0);
  EXPECT_EQ(std::filesystem::file_size(exe), size);
}

// Each case expects a non-zero exit code and a piece of the message; only a piece, because the
// full text may also name a path.
TEST(Rcedit, ClearFailures) {
  TempDir dir;
  const std::string exe = dir / "App.exe";
  std::filesystem::copy_file("/bin/true", exe);
  const std::string script = dir.script("script.sh", "exit 0");
  const std::string not_icon = dir.write("icon.ico", "GIF89a");
  struct Case {
    const char* why;
    std::string args;
    std::string message;
  } cases[] = {
      {"missing target", quote(dir / "missing.exe") + " --set-icon x.ico", "cannot open the executable"},
      {"missing icon", quote(exe) + " --set-icon " + quote(dir / "none.ico"), "cannot read the icon"},
      {"not an icon", quote(exe) + " --set-icon " + quote(not_icon), "is not an icon (.ico) file"},
      {"not an executable", quote(script) + " --set-version-string ProductName X", "is not an executable (ELF) file"},
      {"option without its value", quote(exe) + " --set-version-string ProductName", "is missing its value"},
      {"unknown option", quote(exe) + " --set-colour red", "unknown option --set-colour"},
      {"no arguments", "", "Usage:"},
  };
  const auto before = std::filesystem::file_size(exe);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const ProcessRun r = run(quote(RCEDIT_EXE) + " " + c.args);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  EXPECT_EQ(std::filesystem::file_size(exe), before) << "a failed edit leaves the target alone";
  // TempDir::script writes "#!/bin/sh\n" and "exit 0\n", 10 and 7 bytes, so the refused script
  // must still have 17.
  EXPECT_EQ(std::filesystem::file_size(script), std::string("#!/bin/sh\nexit 0\n").size());
}

TEST(ExeResources, DamagedOrAbsentRecordsReadAsNone) {
  exe_resources::ExeResources res;
  res.set_version_string("ProductName", "X");
  // The literal is split after \x7f because the E of "ELF" is a hex digit and would otherwise be
  // read as part of the escape.
  const std::string image =
      "\x7f"
      "ELF image bytes";
  const std::string stamped = image + exe_resources::encode_trailer(res);

  auto split = exe_resources::split_trailer(stamped);
  ASSERT_TRUE(split.resources);
  EXPECT_EQ(split.image_size, image.size());

  std::string damaged = stamped;
  // The record starts with a 4-byte key length and then "string:ProductName", so byte 10 is the
  // colon. Both lengths stay intact and the record could still be decoded, so it is the checksum
  // that has to catch the change.
  damaged[image.size() + 10] ^= 1;  // inside the record: the checksum no longer matches
  EXPECT_FALSE(exe_resources::split_trailer(damaged).resources);
  EXPECT_FALSE(exe_resources::split_trailer(image).resources);
  EXPECT_FALSE(exe_resources::split_trailer("").resources);

  const auto none = exe_resources::read_exe_resources("/bin/true");
  // A readable file without a record gives an empty set of resources, while a file that can't be
  // opened gives no set at all.
  ASSERT_TRUE(none.resources);
  EXPECT_TRUE(none.resources->empty());
  EXPECT_FALSE(exe_resources::read_exe_resources("/no/such/file").resources);
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// A stamp rewrites only what follows the image; a stamp cut short by a crash (any prefix of the
// new record after the image) reads as no record, the program still runs, and the next stamp
// works.
TEST(ExeResources, StampsInPlaceAndATornStampReadsAsNone) {
  TempDir dir;
  const std::string image = file_bytes("/bin/true");
  // `big` holds an icon and so makes the longer record. Writing `small` after it shows that no
  // tail of the old record stays behind.
  exe_resources::ExeResources big, small;
  big.icon = tiny_ico();
  big.set_version_string("ProductName", "Big");
  small.set_version_string("ProductName", "Small");

  const std::string exe = dir / "App.exe";
  std::filesystem::copy_file("/bin/true", exe);
  ASSERT_EQ(exe_resources::write_exe_resources(exe, big), "");
  ASSERT_EQ(exe_resources::write_exe_resources(exe, small), "") << "a shorter record replaces a longer one";
  EXPECT_EQ(file_bytes(exe), image + exe_resources::encode_trailer(small));
  ASSERT_EQ(exe_resources::write_exe_resources(exe, exe_resources::ExeResources{}), "");
  EXPECT_EQ(file_bytes(exe), image) << "no resources, no record";

  const std::string trailer = exe_resources::encode_trailer(big);
  // Cuts after the first byte, in the middle and just before the last byte, where only the final
  // character of the magic is missing.
  for (const std::size_t cut : {std::size_t{1}, trailer.size() / 2, trailer.size() - 1}) {
    SCOPED_TRACE(cut);
    // Truncating the existing file, instead of creating a new one, keeps its executable bit for
    // the run below.
    std::ofstream(exe, std::ios::binary | std::ios::trunc) << image << trailer.substr(0, cut);
    const auto torn = exe_resources::read_exe_resources(exe);
    ASSERT_TRUE(torn.resources);
    EXPECT_TRUE(torn.resources->empty());
    EXPECT_EQ(run(quote(exe)).code, 0);
    ASSERT_EQ(exe_resources::write_exe_resources(exe, small), "");
    EXPECT_EQ(exe_resources::read_exe_resources(exe).resources->version_string("ProductName"), "Small");
    // The torn bytes now count as image, so the new record comes after them: with a cut of 1 it
    // starts at image.size() + 1. That is why only the first image.size() bytes are compared.
    EXPECT_EQ(file_bytes(exe).substr(0, image.size()), image);
    EXPECT_EQ(run(quote(exe)).code, 0);
  }
  EXPECT_NE(exe_resources::write_exe_resources(dir / "missing.exe", small), "");
}

// Sends the request through dispatch, as a page's call would go, and checks both the streamed
// events and the finished installer.
TEST(Makensis, BuildsARealInstallerThroughPackageCanvas) {
  TempDir dir;
  dir.write("cache/packages/hello-1/app/hello.txt", "hello");
  const std::string installer = dir / "cache/packages/hello-1/out/Hello-setup.exe";
  std::filesystem::create_directories(dir / "cache/packages/hello-1/out");
  const std::string nsi = dir.write("cache/packages/hello-1/installer.nsi",
                                    "!include \"MUI2.nsh\"\n"
                                    "Name \"Hello\"\n"
                                    "OutFile \"" +
                                        installer +
                                        "\"\n"
                                        "InstallDir \"$LOCALAPPDATA\\Hello\"\n"
                                        "RequestExecutionLevel user\n"
                                        "!insertmacro MUI_PAGE_INSTFILES\n"
                                        "!insertmacro MUI_LANGUAGE \"English\"\n"
                                        "Section \"Install\"\n"
                                        "  SetOutPath \"$INSTDIR\"\n"
                                        "  File /r \"" +
                                        dir.path() +
                                        "/cache/packages/hello-1/app/*.*\"\n"
                                        "SectionEnd\n");
  FakeApp app;
  BuildContext build(built_tools(dir));
  dispatch(
      app, build, "package_canvas",
      {{"steps", {{{"phase", "building"}, {"program", MAKENSIS_EXE}, {"args", {nsi}}}}}, {"installerPath", installer}},
      app.responder());
  // The answer arrives separately from the dispatch call, so the test waits for it, up to two
  // minutes for the compiler to finish.
  ASSERT_TRUE(app.wait_answers(1, std::chrono::seconds(120)));
  const Entry answer = app.answer();
  ASSERT_EQ(answer.kind, Entry::Resolved) << answer.payload.dump();
  // The first event is an announcement and not compiler output, so the count below asks for
  // clearly more than one.
  EXPECT_EQ(app.events().front().line(), "Running makensis.exe");
  EXPECT_GT(app.events().size(), 5u) << "the compiler's own output is streamed";

  // 7z can list the contents of an NSIS installer, so the packed file is checked without running
  // the installer.
  const ProcessRun listing = run("7z l " + quote(installer));
  EXPECT_EQ(listing.code, 0) << listing.output;
  EXPECT_NE(listing.output.find("hello.txt"), std::string::npos) << listing.output;
}

TEST(Makensis, ExitCodesAndAMissingCompiler) {
  TempDir dir;
  const std::string bad = dir.write("cache/packages/bad-1/installer.nsi", "NoSuchInstruction\n");
  // Run directly first, to learn the exit code that the message from package_canvas must repeat
  // below.
  ProcessRun r = run(quote(MAKENSIS_EXE) + " " + quote(bad));
  EXPECT_NE(r.code, 0);

  FakeApp app;
  BuildContext build(built_tools(dir));
  dispatch(app, build, "package_canvas",
           {{"steps", {{"building", MAKENSIS_EXE, {bad}}}}, {"installerPath", dir / "none.exe"}}, app.responder());
  ASSERT_TRUE(app.wait_answers(1, std::chrono::seconds(120)));
  EXPECT_EQ(app.answer().payload, "makensis.exe exited with code " + std::to_string(r.code));

  // With PATH reduced to the test folder, makensis.exe still starts, as it is given by its path,
  // but finds no compiler. 127 is the shell's usual code for a command not found.
  r = run("PATH=" + quote(dir.path()) + " " + quote(MAKENSIS_EXE) + " -VERSION");
  EXPECT_EQ(r.code, 127);
  EXPECT_NE(r.output.find("install the nsis package"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace quillo::packaging
