/*
 * Checks how the workbench becomes the program for its canvas files on a Linux desktop and is
 * merely offered for source files. The early tests compare generated text with exact strings: the
 * type table, the desktop entry, the MIME package and the edited mimeapps.list. The Install tests
 * write into temporary folders, calling install_file_types where the folders can be passed and
 * starting the probe program where they must come from the environment. The last test registers a
 * script as the workbench, asks xdg-mime and gio what they resolve, and launches a canvas file
 * through the installed entry.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "file_types/class_table.hpp"
#include "file_types/file_associations.hpp"
#include "file_types/xdg_file_types.hpp"
#include "ci_requirement.hpp"
#include "test_process.hpp"

namespace ft = quillo::file_types;
using testing_support::Process;
using testing_support::TempDir;

namespace {

// A file that is missing or cannot be opened reads as an empty string, so a comparison with
// expected text fails instead of throwing.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folders first and replaces what the file held. The temporary stream closes at
// the end of its statement, so the text is on disk when this returns.
void write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The start of a PNG file: signature and image header (what the size is read from).
std::string png_header(uint32_t w, uint32_t h) {
  // The length 16 is given because the literal holds zero bytes; without it the string would end
  // after the eighth byte.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // Width and height follow as big-endian 32-bit numbers, so 96 is stored as 00 00 00 60. They
  // fill bytes 16 to 23.
  for (const uint32_t v : {w, h})
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  // Five more header bytes bring the result to 29. The length is explicit here too, since three of
  // them are zero.
  return png + std::string("\x08\x06\0\0\0", 5);
}

// The comparisons below are on whole vectors, so the order of both lists counts as well as their
// content.
const std::vector<std::string> kDefaults = {"application/x-quillodesk", "application/x-zoqapp"};
const std::vector<std::string> kOffered = {"text/jsx", "application/javascript", "text/javascript", "text/tsx",
                                           "text/vnd.trolltech.linguist"};

}  // namespace

TEST(ClassTable, LinuxTypesFollowTheTable) {
  const auto types = ft::linux_file_types();
  // Default types and offered types are kept apart: the first are claimed for the workbench, the
  // second only list it among other programs.
  EXPECT_EQ(types.default_for, kDefaults);
  EXPECT_EQ(types.offered_for, kOffered);
  struct Def {
    std::string type, comment, glob, parent;
  };
  // An empty parent means the type has none. JavaScript and the linguist type are offered but not
  // defined here, because the system already has them.
  const std::vector<Def> want = {
      {"text/jsx", "JSX Component File", "*.jsx", "application/javascript"},
      {"text/tsx", "JSX Component File", "*.tsx", "text/plain"},
      {"application/x-quillodesk", "ZOQ Apps Canvas", "*.quillodesk", ""},
      {"application/x-zoqapp", "ZOQ Apps Canvas", "*.zoqapp", ""},
  };
  // Must stop the test on a mismatch, or the loop would index past the end of a shorter package.
  ASSERT_EQ(types.package.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(types.package[i].type, want[i].type);
    EXPECT_EQ(types.package[i].comment, want[i].comment);
    EXPECT_EQ(types.package[i].glob, want[i].glob);
    EXPECT_EQ(types.package[i].parent, want[i].parent);
  }
  // The loop of steps 4 to 7 covers the four source extensions in order.
  for (size_t i = 0; i < ft::kOpenWithExtensions.size(); ++i)
    EXPECT_EQ(ft::kClassSteps[3 + i].sub_key, "." + std::string(ft::kOpenWithExtensions[i]) + "\\OpenWithProgids");
}

TEST(DesktopEntry, ExecQuotesTheProgramAndPassesTheFileAsOneArgument) {
  struct Case {
    std::string path, exec;
  };
  // Two escapes are applied in turn. A quote in the path becomes \" for the quoting and then \\"
  // as a string value, while a percent sign is doubled because a single one starts a field code
  // such as %f. A byte that is not valid UTF-8 is replaced by U+FFFD, the bytes ef bf bd.
  const std::vector<Case> cases = {
      {"/opt/zoq/quillo", R"(Exec="/opt/zoq/quillo" %f)"},
      {"/home/a b/My Apps/quillo", R"(Exec="/home/a b/My Apps/quillo" %f)"},
      {"/x/\"q\"/$HOME/`id`/100%/quillo", R"(Exec="/x/\\"q\\"/\\$HOME/\\`id\\`/100%%/quillo" %f)"},
      // A backslash is escaped for the quoting, then both are escaped again as a string value.
      {"/x\\y/quillo", R"(Exec="/x\\\\y/quillo" %f)"},
      {"/bad\xff/quillo", "Exec=\"/bad\xef\xbf\xbd/quillo\" %f"},
  };
  const auto types = ft::linux_file_types();
  for (const auto& c : cases) {
    // The newlines on both sides make the whole line match, so extra text before Exec or after %f
    // would fail.
    const std::string entry = ft::desktop_entry(c.path, types);
    EXPECT_NE(entry.find("\n" + c.exec + "\n"), std::string::npos) << entry;
  }
  const std::string entry = ft::desktop_entry("/q", types);
  // The group header is 16 characters with its newline and has to open the file, ahead of the keys
  // that belong to it.
  EXPECT_EQ(entry.substr(0, 16), "[Desktop Entry]\n");
  EXPECT_NE(entry.find("\nName=ZOQ Apps\n"), std::string::npos);
  // The default types come first, then the offered ones, each closed by a semicolon including the
  // last.
  EXPECT_NE(entry.find("\nMimeType=application/x-quillodesk;application/x-zoqapp;text/jsx;application/javascript;"
                       "text/javascript;text/tsx;text/vnd.trolltech.linguist;\n"),
            std::string::npos);
}

TEST(MimePackage, DefinesTheTypesWithTheirDescriptions) {
  const std::string xml = ft::mime_package_xml(ft::linux_file_types());
  // The searched text is one unbroken run, so it fixes the order of the elements too: comment,
  // then glob, then the closing tag with no parent in between.
  EXPECT_NE(xml.find("<mime-type type=\"application/x-zoqapp\">\n    <comment>ZOQ Apps Canvas</comment>\n"
                     "    <glob pattern=\"*.zoqapp\"/>\n  </mime-type>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<mime-type type=\"application/x-quillodesk\">\n    <comment>ZOQ Apps Canvas</comment>\n"
                     "    <glob pattern=\"*.quillodesk\"/>"),
            std::string::npos);
  // A type with a parent names it between its comment and its glob. That parent is what lets a
  // desktop fall back to the JavaScript editor for *.jsx files.
  EXPECT_NE(xml.find("<mime-type type=\"text/jsx\">\n    <comment>JSX Component File</comment>\n"
                     "    <sub-class-of type=\"application/javascript\"/>\n    <glob pattern=\"*.jsx\"/>"),
            std::string::npos);
  // The closing quote belongs to the search: without it, *.jsx would match as well and the check
  // would fail.
  EXPECT_EQ(xml.find("*.js\""), std::string::npos);  // the system's own types are not redefined
  EXPECT_EQ(xml.find("*.ts\""), std::string::npos);
}

TEST(Icon, CanvasFilesShowTheProgramsIcon) {
  const auto types = ft::linux_file_types();
  // The icon name is a separate argument, and only the canvas types receive it.
  const std::string xml = ft::mime_package_xml(types, "com.example.q");
  EXPECT_NE(xml.find("<mime-type type=\"application/x-zoqapp\">\n    <comment>ZOQ Apps Canvas</comment>\n"
                     "    <icon name=\"com.example.q\"/>\n"),
            std::string::npos);
  EXPECT_NE(xml.find("<mime-type type=\"application/x-quillodesk\">\n    <comment>ZOQ Apps Canvas</comment>\n"
                     "    <icon name=\"com.example.q\"/>\n"),
            std::string::npos);
  // Source files are only offered: they keep the icon their own type has.
  EXPECT_EQ(xml.find("<icon name=\"com.example.q\"/>\n    <sub-class-of"), std::string::npos);
  EXPECT_NE(ft::desktop_entry("/q", types, "com.example.q").find("\nIcon=com.example.q\n"), std::string::npos);
  // Without an icon name the key is left out entirely, not written with an empty value.
  EXPECT_EQ(ft::desktop_entry("/q", types).find("Icon="), std::string::npos);

  EXPECT_EQ(ft::png_size(png_header(96, 96)), (std::pair<uint32_t, uint32_t>{96, 96}));
  EXPECT_EQ(ft::png_size(png_header(32, 16)), (std::pair<uint32_t, uint32_t>{32, 16}));
  // A width of zero gives no size, even though the header is complete.
  EXPECT_FALSE(ft::png_size(png_header(0, 32)));
  // The height ends at byte 23 counted from zero, so 23 bytes are one too few to read it.
  EXPECT_FALSE(ft::png_size(png_header(32, 32).substr(0, 23)));
  // At 36 bytes this is long enough to hold both numbers, so its length cannot be the reason it is
  // refused.
  EXPECT_FALSE(ft::png_size("GIF89a" + std::string(30, '\0')));
}

// Each case is a whole file before and after the edit. For a default type our entry is moved to
// the front, so "old.desktop;q.desktop" becomes "q.desktop;old.desktop;". For an offered type it
// is appended, so "gedit.desktop" becomes "gedit.desktop;q.desktop;", and an entry already present
// stays where it is.
TEST(MimeAppsList, EditsOnlyOurKeysAndKeepsEverythingElse) {
  const std::string ours = "q.desktop";
  const std::vector<std::string> defaults = {"application/x-zoqapp"};
  const std::vector<std::string> offered = {"text/jsx", "application/javascript"};
  struct Case {
    std::string name, in, out;
  };
  // Line endings are part of the comparison. An edited line keeps its \r\n, an inserted line ends
  // in \n, and a last line without an ending gets one only when something is added after it. A
  // missing group is appended at the end after a blank line.
  const std::vector<Case> cases = {
      {"empty file", "",
       "[Default Applications]\napplication/x-zoqapp=q.desktop;\n\n"
       "[Added Associations]\ntext/jsx=q.desktop;\napplication/javascript=q.desktop;\n"},
      {"already right: unchanged",
       "[Default Applications]\napplication/x-zoqapp=q.desktop;\n\n"
       "[Added Associations]\ntext/jsx=q.desktop;\napplication/javascript=other.desktop;q.desktop;\n",
       "[Default Applications]\napplication/x-zoqapp=q.desktop;\n\n"
       "[Added Associations]\ntext/jsx=q.desktop;\napplication/javascript=other.desktop;q.desktop;\n"},
      {"others kept byte for byte; ours put first; offered appended",
       "# mine\r\n[Default Applications]\r\ntext/html = "
       "firefox.desktop\r\napplication/x-zoqapp=old.desktop;q.desktop\r\n"
       "\r\n[Added Associations]\r\napplication/javascript=gedit.desktop\r\n[Removed "
       "Associations]\r\ntext/jsx=q.desktop;\r\n",
       "# mine\r\n[Default Applications]\r\ntext/html = "
       "firefox.desktop\r\napplication/x-zoqapp=q.desktop;old.desktop;\r\n"
       "\r\n[Added Associations]\r\napplication/javascript=gedit.desktop;q.desktop;\r\ntext/jsx=q.desktop;\n"
       "[Removed Associations]\r\ntext/jsx=q.desktop;\r\n"},
      {"missing keys go at the end of their group, before blank lines",
       "[Default Applications]\ntext/html=firefox.desktop;\n\n[Other]\nx=y\n",
       "[Default Applications]\ntext/html=firefox.desktop;\napplication/x-zoqapp=q.desktop;\n\n[Other]\nx=y\n\n"
       "[Added Associations]\ntext/jsx=q.desktop;\napplication/javascript=q.desktop;\n"},
      {"empty group and a last line without ending",
       "[Added Associations]\n[Default Applications]\ntext/html=firefox.desktop;",
       "[Added Associations]\ntext/jsx=q.desktop;\napplication/javascript=q.desktop;\n"
       "[Default Applications]\ntext/html=firefox.desktop;\napplication/x-zoqapp=q.desktop;\n"},
      {"unchanged file without final newline stays as it is",
       "[Default Applications]\napplication/x-zoqapp=q.desktop;\n[Added Associations]\ntext/jsx=q.desktop;\n"
       "application/javascript=q.desktop;",
       "[Default Applications]\napplication/x-zoqapp=q.desktop;\n[Added Associations]\ntext/jsx=q.desktop;\n"
       "application/javascript=q.desktop;"},
  };
  for (const auto& c : cases) EXPECT_EQ(ft::update_mimeapps_list(c.in, ours, defaults, offered), c.out) << c.name;
}

// The fifth argument names types to withdraw from. Ours is taken out of text/tsx and the other
// program stays; text/jsx listed only ours and keeps an empty value; text/x has no line, and none
// is created.
TEST(MimeAppsList, OffersAndWithdrawsOnlyOurOwnListingAndNeverWritesAnotherProgram) {
  const std::string list =
      "[Default Applications]\napplication/javascript=code.desktop;\n"
      "[Added Associations]\ntext/tsx=other.desktop;q.desktop;\ntext/jsx=q.desktop;\n";
  // JavaScript is offered by a new line under Added Associations, while its default, code.desktop,
  // stays untouched.
  EXPECT_EQ(
      ft::update_mimeapps_list(list, "q.desktop", {}, {"application/javascript"}, {"text/tsx", "text/jsx", "text/x"}),
      "[Default Applications]\napplication/javascript=code.desktop;\n"
      "[Added Associations]\ntext/tsx=other.desktop;\ntext/jsx=\napplication/javascript=q.desktop;\n");
}

TEST(MimeAppsList, DefaultApplicationsOfExactlyOneType) {
  // Holds three lookalikes for text/jsx: a commented line, an entry in another group, and the real
  // one with spaces around key and equals sign. Only the last may count, and its list needs no
  // closing semicolon.
  const std::string list =
      "# text/jsx=no.desktop\n[Added Associations]\ntext/jsx=added.desktop;\n"
      "[Default Applications]\ntext/plain=editor.desktop;\n text/jsx = a.desktop;b.desktop\n";
  EXPECT_EQ(ft::default_applications(list, "text/jsx"), (std::vector<std::string>{"a.desktop", "b.desktop"}));
  EXPECT_EQ(ft::default_applications(list, "text/plain"), std::vector<std::string>{"editor.desktop"});
  // A type without a line gives an empty list; the default of its parent type text/plain is not
  // used for it.
  EXPECT_TRUE(ft::default_applications(list, "text/tsx").empty());
  EXPECT_TRUE(ft::default_applications("", "text/jsx").empty());
}

// Gives each test its own data and config folders, so nothing is written into the account that
// runs the tests. Tests either pass `homes` directly or hand the same folders to a child process
// through desktop_env().
class Install : public ::testing::Test {
 protected:
  TempDir root;
  // Built from `root`, which therefore has to be declared before it.
  ft::XdgHomes homes{root / "data", root / "config"};
  std::string entry_path() const { return homes.data_home + "/applications/com.brevaneworks.zoqapps.desktop"; }
  std::string package_path() const { return homes.data_home + "/mime/packages/com.brevaneworks.zoqapps.xml"; }
  std::string list_path() const { return homes.config_home + "/mimeapps.list"; }

  // The test's folders as the user's and the system's.
  std::vector<std::string> desktop_env() const {
    // The system folders are redirected as well, so programs installed on the machine cannot
    // affect the answers. The desktop names are blank so that no desktop-specific mimeapps.list is
    // consulted, and the local VFS setting keeps gio from needing a running service.
    return testing_support::environment_with({{"XDG_DATA_HOME", homes.data_home},
                                              {"XDG_CONFIG_HOME", homes.config_home},
                                              {"XDG_DATA_DIRS", root / "system"},
                                              {"XDG_CONFIG_DIRS", root / "system-config"},
                                              {"XDG_CURRENT_DESKTOP", ""},
                                              {"DESKTOP_SESSION", ""},
                                              {"GIO_USE_VFS", "local"},
                                              {"HOME", root.path()}});
  }

  // A workbench start registering `program` in those folders.
  int register_in_process(const std::string& program) {
    // Registration reads its folders from the environment, so it runs in a child with an
    // environment of its own. The result is the probe's exit status, 0 when every step worked.
    write(root / "icon.png", png_header(32, 32));
    Process p({FILE_TYPES_PROBE, program, root / "icon.png"}, root.path(), desktop_env());
    return p.wait();
  }

  // Runs a tool in those folders; empty when the tool is not installed.
  std::optional<std::string> query(const std::vector<std::string>& argv) {
    // No value means the tool was not found; an empty string means it ran and printed nothing. The
    // exit status is not passed on.
    std::string found;
    // The search does not stop at the first hit, so a copy in /usr/local/bin is preferred to one
    // in /usr/bin.
    for (const std::string dir : {"/usr/bin", "/bin", "/usr/local/bin"})
      if (std::filesystem::exists(dir + "/" + argv[0])) found = dir + "/" + argv[0];
    if (found.empty()) return std::nullopt;
    std::vector<std::string> args = argv;
    args[0] = found;
    Process p(args, root.path(), desktop_env());
    // All output is read before waiting, since a child blocked on a full pipe would not end.
    std::string out;
    while (const auto line = p.read_line()) out += *line + "\n";
    p.wait();
    return out;
  }
};

TEST_F(Install, WritesTheEntryThePackageAndTheDefaults) {
  // The size comes from the header alone and picks the 96x96 folder. The trailing text shows that
  // the image is stored whole and not cut after the header.
  const std::string icon = png_header(96, 96) + "rest of the image";
  EXPECT_TRUE(ft::install_file_types("/opt/ZOQ Apps/quillo", homes, icon));
  EXPECT_EQ(slurp(homes.data_home + "/icons/hicolor/96x96/apps/com.brevaneworks.zoqapps.png"), icon);
  EXPECT_NE(slurp(entry_path()).find("\nIcon=com.brevaneworks.zoqapps\n"), std::string::npos);
  EXPECT_NE(slurp(entry_path()).find("\nExec=\"/opt/ZOQ Apps/quillo\" %f\n"), std::string::npos);
  // The installed package must name the same icon as the desktop entry, so both find the one image
  // file.
  EXPECT_EQ(slurp(package_path()), ft::mime_package_xml(ft::linux_file_types(), "com.brevaneworks.zoqapps"));
  const std::string list = slurp(list_path());
  EXPECT_NE(list.find("application/x-zoqapp=com.brevaneworks.zoqapps.desktop;\n"), std::string::npos);
  EXPECT_NE(list.find("application/x-quillodesk=com.brevaneworks.zoqapps.desktop;\n"), std::string::npos);
  // The caches are built by external tools that may not be installed, so each one is checked only
  // where its tool exists.
  if (std::filesystem::exists("/usr/bin/update-mime-database")) {
    EXPECT_TRUE(std::filesystem::exists(homes.data_home + "/mime/mime.cache"));
  }
  if (std::filesystem::exists("/usr/bin/update-desktop-database")) {
    const std::string cache = slurp(homes.data_home + "/applications/mimeinfo.cache");
    EXPECT_NE(cache.find("application/x-zoqapp=com.brevaneworks.zoqapps.desktop;"), std::string::npos);
  }
}

// Two installs from different places must leave one entry pointing at the second, because the
// entry's file name does not depend on the program's path.
TEST_F(Install, MovingTheProgramRepointsTheEntryAndKeepsOtherPrograms) {
  const std::string others =
      "# kept\n[Default Applications]\ntext/html=firefox.desktop;\napplication/x-zoqapp=old.desktop;\n";
  write(list_path(), others);
  ASSERT_TRUE(ft::install_file_types("/first/place/quillo", homes));
  ASSERT_TRUE(ft::install_file_types("/second place/quillo", homes));
  const std::string entry = slurp(entry_path());
  EXPECT_NE(entry.find("Exec=\"/second place/quillo\" %f"), std::string::npos);
  EXPECT_EQ(entry.find("/first/place"), std::string::npos);
  const std::string list = slurp(list_path());
  EXPECT_TRUE(list.starts_with("# kept\n[Default Applications]\ntext/html=firefox.desktop;\n")) << list;
  // The earlier default stays behind ours as the next choice, and the second install does not list
  // ours twice.
  EXPECT_NE(list.find("application/x-zoqapp=com.brevaneworks.zoqapps.desktop;old.desktop;\n"), std::string::npos);
  // A second run with nothing to change leaves the file as it was.
  const auto before = std::filesystem::last_write_time(list_path());
  ASSERT_TRUE(ft::install_file_types("/second place/quillo", homes));
  // Rewriting the same text would pass a comparison of content alone; the unchanged time shows
  // that the file was not written.
  EXPECT_EQ(std::filesystem::last_write_time(list_path()), before);
  EXPECT_EQ(slurp(list_path()), list);
}

TEST_F(Install, ReadOnlyFoldersFailSilently) {
  // The folders have to exist before their modes are changed. The root is opened to other users so
  // that the child can reach them, and then neither can be written to.
  std::filesystem::create_directories(homes.data_home);
  std::filesystem::create_directories(homes.config_home);
  ::chmod(root.path().c_str(), 0755);
  ::chmod(homes.data_home.c_str(), 0555);
  ::chmod(homes.config_home.c_str(), 0555);
  // Root writes anywhere: a start as another user, who may only read, stands in for it.
  const std::vector<std::string> env = desktop_env();
  // Holds pointers into the strings of `env`, so `env` must stay alive and unchanged until execve.
  // The list ends with a null pointer, as execve requires.
  std::vector<char*> cenv;
  for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
  cenv.push_back(nullptr);
  // Arrays and not literals, because argv takes pointers to writable characters.
  char program[] = FILE_TYPES_PROBE;
  char target[] = "/opt/quillo";
  char* argv[] = {program, target, nullptr};
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The group is changed first: once the root user id is given up, the process may no longer
    // change it. Exit codes 90 and 91 keep a failed setup apart from the probe's own 1, which the
    // test expects.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    ::execve(program, argv, cenv.data());
    ::_exit(91);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // False when a signal ended the child, so a crash fails here before the exit code is looked at.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);  // reported as failed, without a crash
  EXPECT_FALSE(std::filesystem::exists(entry_path()));
  EXPECT_FALSE(std::filesystem::exists(list_path()));
}

TEST_F(Install, FoldersThatCannotBeCreatedFailSilently) {
  // Works for root too: a file stands where the folders should be.
  write(root / "blocked", "");
  // Nothing can be created beneath a regular file, whatever rights the user has.
  const ft::XdgHomes blocked{root / "blocked/data", root / "blocked/config"};
  EXPECT_FALSE(ft::install_file_types("/opt/quillo", blocked));
  // An empty program path must also answer false.
  EXPECT_FALSE(quillo::register_file_associations(""));
}

TEST_F(Install, TheDesktopResolvesCanvasFilesToTheWorkbench) {
  // A system editor that is the default for plain text, as on a desktop.
  write(root / "system/applications/editor.desktop",
        "[Desktop Entry]\nType=Application\nName=Editor\nExec=/bin/cat "
        "%F\nMimeType=text/plain;application/javascript;\n");
  // Must be in place before registering, since the workbench is offered only for types that
  // already have a default. text/jsx has none here and falls back to its parent
  // application/javascript, and text/tsx to text/plain, so both lead to the editor.
  write(root / "system/applications/mimeapps.list",
        "[Default Applications]\ntext/plain=editor.desktop;\napplication/javascript=editor.desktop;\n");
  std::error_code ec;
  std::filesystem::create_directories(root / "system", ec);
  // Lends the system's MIME database to the test's system folder, so the standard types are known
  // there.
  std::filesystem::create_directory_symlink("/usr/share/mime", root / "system/mime", ec);
  // The desktop only lists entries whose program exists; this one notes what it was given.
  const std::string program = root / "ZOQ Apps/it's \"$HOME\" `x` \\/quillo";
  // The script writes one argument per line to a temporary name and then renames it, so `args`
  // appears only when complete. Its folder name holds quotes, a dollar sign, backticks and a
  // backslash, which puts the Exec escaping to a real test.
  write(program,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/../args.tmp\"\n"
        "mv \"$(dirname \"$0\")/../args.tmp\" \"$(dirname \"$0\")/../args\"\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  ASSERT_EQ(register_in_process(program), 0);
  write(root / "My Canvas.zoqapp", "{}");
  write(root / "Button.jsx", "export default () => null;\n");

  const auto type = query({"xdg-mime", "query", "filetype", root / "My Canvas.zoqapp"});
  // Stands before the first use of *type, which has no value when the tool is missing.
  QUILLO_REQUIRE(type, "xdg-mime (xdg-utils)");
  EXPECT_EQ(*type, "application/x-zoqapp\n");
  EXPECT_EQ(query({"xdg-mime", "query", "default", "application/x-zoqapp"}), "com.brevaneworks.zoqapps.desktop\n");

  const auto gio = query({"gio", "mime", "application/x-zoqapp"});
  QUILLO_REQUIRE(gio, "gio (libglib2.0-bin)");
  EXPECT_NE(gio->find("Default application for “application/x-zoqapp”: com.brevaneworks.zoqapps.desktop"),
            std::string::npos)
      << *gio;
  // Every source type keeps opening in the editor. The workbench is offered only where the
  // type has a default of its own (here JavaScript); listing it for the others would make it
  // their program. Nothing of the system's choices is copied into the user's list.
  for (const std::string type : {"text/jsx", "application/javascript", "text/tsx", "text/vnd.trolltech.linguist"}) {
    const auto out = query({"gio", "mime", type});
    EXPECT_NE(out->find("Default application for “" + type + "”: editor.desktop"), std::string::npos) << *out;
    // The search for our entry starts at this heading, because gio may also list it earlier among
    // the registered applications.
    const auto recommended = out->find("Recommended applications:");  // listed for exactly this type
    // Has to be true for application/javascript and false for the other three, which have no
    // default of their own in the system list.
    EXPECT_EQ(recommended != std::string::npos &&
                  out->find("\tcom.brevaneworks.zoqapps.desktop", recommended) != std::string::npos,
              type == "application/javascript")
        << *out;
  }
  EXPECT_EQ(slurp(list_path()).find("editor.desktop"), std::string::npos) << slurp(list_path());
  for (const std::string file : {"Button.jsx", "Button.tsx", "app.js", "app.ts"}) {
    write(root / file, "// source\n");
    // Asks which type the desktop gives the file instead of assuming it, since the system's
    // database also has a say for these extensions.
    const auto type = query({"gio", "info", "-a", "standard::content-type", root / file});
    const auto begin = type->find("standard::content-type: ");
    ASSERT_NE(begin, std::string::npos) << *type;
    // The label is 24 characters long. With begin 2 and the newline at 34, the value starts at 26
    // and is 34 - 2 - 24 = 8 long, as "text/jsx" is.
    const std::string content_type = type->substr(begin + 24, type->find('\n', begin) - begin - 24);
    const auto out = query({"gio", "mime", content_type});
    EXPECT_NE(out->find("Default application for “" + content_type + "”: editor.desktop"), std::string::npos)
        << file << ": " << *out;
  }
  // The file manager shows the program's icon for canvas files.
  const auto icon = query({"gio", "info", "-a", "standard::icon", root / "My Canvas.zoqapp"});
  EXPECT_NE(icon->find("com.brevaneworks.zoqapps"), std::string::npos) << *icon;

  // Opening a canvas runs the program with the file's path as one argument.
  ASSERT_TRUE(query({"gio", "launch", entry_path(), root / "My Canvas.zoqapp"}));
  // The script writes one folder above its own, which is "ZOQ Apps".
  const std::string args = root / "ZOQ Apps/args";
  // The launch may return before the script has finished, so this waits up to 200 times 50 ms, ten
  // seconds in all.
  for (int i = 0; i < 200 && !std::filesystem::exists(args); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // One line means one argument; a path split at its space would give two.
  EXPECT_EQ(slurp(args), root / "My Canvas.zoqapp\n");

  // Later starts leave the user's choices alone.
  write(list_path(), slurp(list_path()) + "");
  ASSERT_EQ(register_in_process(program), 0);
  // The whole answer must equal the earlier one, not just its default line.
  EXPECT_EQ(query({"gio", "mime", "application/x-zoqapp"}), *gio);
}
