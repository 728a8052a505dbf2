/*
 * Tests the runtime's manifest reading, bundle id rules, profile folders, window icon, native
 * command and page allowlist. Most cases are tables of inputs and expected results for functions
 * that take their environment or path as arguments. Tests that need files work in a TempDir,
 * except the command test, which writes a manifest beside the test program because
 * dispatch_command looks next to the running executable. The allowlist is checked against a second
 * statement of the same rules, runtime_offers, so a change to one needs a matching change to the
 * other.
 */
#include <gtest/gtest.h>

#include <set>

#include "manifest.hpp"
#include "page_api/calls.hpp"
#include "profile.hpp"
#include "runtime_config.hpp"
#include "test_support.hpp"
#include "window_icon.hpp"
#include "exe_resources/exe_resources.hpp"

namespace {

using namespace quillo_runtime;
using namespace page_api_test;

// The emoji takes four bytes in UTF-8 and the two Chinese characters take six, yet they give one
// and two underscores. An underscore is not among the kept characters, but its replacement is the
// same character.
TEST(BundleId, SanitizesOneScalarValueAtATime) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"x.y.notes", "x.y.notes"},
      {"x.y.my notes", "x.y.my_notes"},
      {"a/b\\c:d", "a_b_c_d"},
      {"é.b", "_.b"},
      {"😀-A.9", "_-A.9"},
      {"中文", "__"},
      {"", ""},
      {"a_b", "a_b"},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitize_bundle_id(c.in), c.out) << c.in;
}

// Several of these spaces take two or three bytes, so trimming must step by whole characters. The
// space between x and y stays.
TEST(BundleId, TrimsUnicodeWhiteSpace) {
  EXPECT_EQ(trim_unicode_whitespace(" \tx.y\n"), "x.y");
  EXPECT_EQ(trim_unicode_whitespace("\u00a0\u3000x y\u2029\u0085"), "x y");
  EXPECT_EQ(trim_unicode_whitespace("\u200bx"), "\u200bx");  // a zero-width space is not white space
  EXPECT_EQ(trim_unicode_whitespace(" \r\n "), "");
}

TEST(BundleId, ReadFromTheManifestWithEveryRule) {
  struct Case {
    std::string manifest;
    std::optional<std::string> id;
  };
  // The rows cover both halves of the rule. An escaped newline becomes white space only after
  // parsing and is then trimmed, and " ... " is trimmed to "..." before it fails as dots only. An
  // array fails although it is valid JSON, and the byte FF fails before parsing because it cannot
  // occur in UTF-8.
  const Case cases[] = {
      {R"({"bundleId":"x.y.notes"})", "x.y.notes"},
      {"{\"bundleId\":\" x.y.notes\\n\"}", "x.y.notes"},
      {R"({"appName":"A","bundleId":"x.y.my notes"})", "x.y.my_notes"},
      {R"({"bundleId":"é.b"})", "_.b"},
      {R"({"appName":"A"})", std::nullopt},
      {R"({"bundleId":null})", std::nullopt},
      {R"({"bundleId":42})", std::nullopt},
      {R"({"bundleId":""})", std::nullopt},
      {R"({"bundleId":"   "})", std::nullopt},
      {R"({"bundleId":"."})", std::nullopt},
      {R"({"bundleId":".."})", std::nullopt},
      {R"({"bundleId":" ... "})", std::nullopt},
      {R"([{"bundleId":"x.y"}])", std::nullopt},
      {R"({"bundleId":"x.y")", std::nullopt},
      {"not json", std::nullopt},
      {"{\"bundleId\":\"x\xff\"}", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(bundle_id_of_manifest(c.manifest), c.id) << c.manifest;
}

TEST(Manifest, PathIsBesideTheExecutable) {
  const TextResult beside = manifest_path_for("/opt/My App/ZOQ Apps Runtime");
  EXPECT_EQ(beside.text, "/opt/My App/manifest.json");
  EXPECT_EQ(manifest_path_for("/").error, "executable has no parent directory");
  // Only the path is built here, so the test passes whether or not a manifest exists there.
  const TextResult own = manifest_path();
  ASSERT_TRUE(own.ok());
  EXPECT_EQ(fs::path(own.text).filename(), "manifest.json");
}

TEST(Manifest, TextIsReturnedUnchangedAndReadAfreshEveryTime) {
  TempDir t;
  const std::string path = t.str("manifest.json");
  const std::string odd = "\xEF\xBB\xBF{ \"appName\": \"Notes\",\r\n \"x\": [1,] }\n";  // BOM, CRLF, not valid JSON
  write_file(path, odd);
  EXPECT_EQ(read_text_file(path).text, odd);
  // The second read must show the new content, which a cached text would not.
  write_file(path, "{}");
  EXPECT_EQ(read_text_file(path).text, "{}");

  EXPECT_EQ(read_text_file(t.str("none.json")).error,
            "could not read " + t.str("none.json") + ": No such file or directory");
  // C3 opens a two-byte sequence, but 28 is not a continuation byte.
  write_file(path, "{\"a\":\"\xC3\x28\"}");
  EXPECT_EQ(read_text_file(path).error, "could not read " + path + ": the file is not valid UTF-8 text");
  // A folder can be opened for reading, so this error comes from the read that follows and covers
  // the second failure path.
  EXPECT_EQ(read_text_file(t.str()).error, "could not read " + t.str() + ": Is a directory");
}

TEST(Profile, FolderIsTheLocalDataFolderThenTheIdThenEBWebView) {
  struct Case {
    ProfileEnv env;
    std::optional<std::string> folder;
  };
  // A relative, empty or unset data folder falls through to the home folder. The row with the byte
  // FF has no home to fall back on, so it gives nothing.
  const Case cases[] = {
      {{"/data", "/home/ann", std::nullopt}, "/data/x.y.notes/EBWebView"},
      {{std::nullopt, "/home/ann", std::nullopt}, "/home/ann/.local/share/x.y.notes/EBWebView"},
      {{"relative/data", "/home/ann", std::nullopt}, "/home/ann/.local/share/x.y.notes/EBWebView"},
      {{"", "/home/ann", std::nullopt}, "/home/ann/.local/share/x.y.notes/EBWebView"},
      {{"/bad\xff", std::nullopt, std::nullopt}, std::nullopt},
      {{std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(profile_folder_for("x.y.notes", c.env), c.folder);
}

TEST(Profile, CacheFolderIsTheCacheFolderThenTheIdThenEBWebView) {
  struct Case {
    ProfileEnv env;
    std::optional<std::string> folder;
  };
  // The data folder is set in each row and must not show up in a result, even in the last one,
  // where neither a cache nor a home folder is known.
  const Case cases[] = {
      {{"/data", "/home/ann", "/cache"}, "/cache/x.y.notes/EBWebView"},
      {{"/data", "/home/ann", std::nullopt}, "/home/ann/.cache/x.y.notes/EBWebView"},
      {{"/data", "/home/ann", "relative"}, "/home/ann/.cache/x.y.notes/EBWebView"},
      {{"/data", std::nullopt, std::nullopt}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(cache_folder_for("x.y.notes", c.env), c.folder);
}

TEST(Profile, ChosenFromTheManifestCreatedAndKeptEvenWhenCreatingFails) {
  TempDir t;
  const std::string manifest = t.str("app/manifest.json");
  write_file(manifest, "{\"bundleId\":\" x.y.notes\\n\"}");
  const ProfileEnv env{t.str("data"), t.str("home"), t.str("cache")};
  const AppProfile chosen = choose_profile(manifest, env);
  EXPECT_EQ(chosen.data, t.str("data/x.y.notes/EBWebView"));
  EXPECT_EQ(chosen.cache, t.str("cache/x.y.notes/EBWebView"));
  EXPECT_TRUE(fs::is_directory(t.folder() / "data/x.y.notes/EBWebView"));

  // A plain file stands where a parent folder is needed, so creating the profile folder must fail.
  // The path is still expected back.
  write_file(t.folder() / "blocker", "a file where a folder should be");
  EXPECT_EQ(choose_profile(manifest, {t.str("blocker"), std::nullopt, std::nullopt}).data,
            t.str("blocker/x.y.notes/EBWebView"));

  // The environment is usable in this loop, so the empty results come from the manifest alone: an
  // id of dots, a root that is no object and an id that is no string.
  for (const char* unusable : {R"({"bundleId":"..."})", "[]", R"({"bundleId":7})"}) {
    write_file(manifest, unusable);
    const AppProfile none = choose_profile(manifest, {t.str("other"), std::nullopt, t.str("other-cache")});
    EXPECT_EQ(none.data, "") << unusable;
    EXPECT_EQ(none.cache, "") << unusable;
  }
  // A rejected manifest must not leave folders behind.
  EXPECT_FALSE(fs::exists(t.folder() / "other"));
  EXPECT_EQ(choose_profile(t.str("missing.json"), env).data, "");
  // The reverse case: a good manifest, but no folder to build on.
  write_file(manifest, R"({"bundleId":"x.y.notes"})");
  EXPECT_EQ(choose_profile(manifest, {std::nullopt, std::nullopt, std::nullopt}).data, "");
}

// An ICO file with one image of `size` pixels square holding `image` (what the packaging flow writes).
std::string ico_of(std::string_view image, unsigned char size) {
  // The length is given because the literal holds zero bytes, and without it the string would end
  // before the first one.
  std::string ico("\0\0\1\0\1\0", 6);
  const auto le32 = [](std::size_t v) {
    std::string b;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return b;
  };
  ico += std::string{static_cast<char>(size), static_cast<char>(size), 0, 0, 1, 0, 32, 0};
  // The image starts at offset 22, after the 6-byte header and one 16-byte entry: the 8 bytes
  // above plus two 4-byte numbers. As little-endian bytes, 22 is 16 00 00 00.
  ico += le32(image.size()) + le32(22);
  return ico + std::string(image);
}

TEST(WindowIcon, TheIconStampedIntoTheExecutableElseTheBuiltInOne) {
  TempDir t;
  const std::string exe = t.str("ZOQ Apps Runtime");
  // The literal is split because a hex escape takes as many hex digits as follow, and the E of ELF
  // would be read as one more.
  write_file(exe,
             "\x7f"
             "ELF program bytes");
  // Neither an executable without a stored icon nor a missing file is an error here; both give the
  // built-in image.
  EXPECT_EQ(window_icon_png(exe, "built-in"), "built-in");
  EXPECT_EQ(window_icon_png(t.str("missing"), "built-in"), "built-in");

  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "stamped image";
  exe_resources::ExeResources stamped;
  stamped.icon = ico_of(png, 64);
  ASSERT_EQ(exe_resources::write_exe_resources(exe, stamped), "");
  EXPECT_EQ(window_icon_png(exe, "built-in"), png);

  // This stamp must replace the first one. If the old icon survived, the PNG would come back and
  // the check below would fail.
  stamped.icon = ico_of("BM bitmap rows", 32);  // not PNG-encoded: the window cannot use it
  ASSERT_EQ(exe_resources::write_exe_resources(exe, stamped), "");
  EXPECT_EQ(window_icon_png(exe, "built-in"), "built-in");
}

TEST(Commands, ReadManifestAndUnknownCommands) {
  FakeApp app;
  const auto dispatch = [&](const std::string& command, const json& args) {
    Answer answer;
    // The callback writes to a local variable that is returned straight away. That works because
    // dispatch_command answers before it returns.
    quillo_runtime::dispatch_command(app, command, args, shell::Responder([&](bool ok, json v) { answer = {ok, v}; }));
    return answer;
  };
  const TextResult path = manifest_path();
  ASSERT_TRUE(path.ok());
  std::error_code ec;
  // Clears a manifest left by an earlier run; the error code is ignored because the file is
  // usually absent.
  fs::remove(path.text, ec);
  const Answer missing = dispatch("read_manifest", json::object());
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.value, "could not read " + path.text + ": No such file or directory");

  const std::string text = "{\"appName\": \"Notes\",\n  \"bundleId\": \"x.y\"}\n";
  write_file(path.text, text);
  // The file was written after the first dispatch, so this also shows that the command reads it on
  // each call. The argument must make no difference.
  const Answer read = dispatch("read_manifest", {{"ignored", true}});
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.value, text);
  fs::remove(path.text, ec);

  // One letter more than the real command, so a match on the beginning of the name would be
  // caught.
  const Answer unknown = dispatch("read_manifests", json::object());
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.value, "command read_manifests not found");
}

TEST(Config, IdentityAndWindow) {
  const shell::Identity id = runtime_identity();
  EXPECT_EQ(id.product_name, "ZOQ Apps Runtime");
  EXPECT_EQ(id.version, "0.1.0");
  EXPECT_EQ(id.identifier, "com.brevaneworks.zoqappsruntime");
  const shell::WindowConfig w = runtime_window();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "App");
  EXPECT_EQ(w.page, "index.html");
  EXPECT_EQ(w.width, 1200);
  EXPECT_EQ(w.height, 800);
}

// Which calls the runtime's page may make, module by module.
bool runtime_offers(const std::string& command) {
  // Splits at the first dot, so "fs.readDir" gives "fs" and "readDir". A name without a dot yields
  // the whole name for both parts, since npos + 1 wraps round to 0.
  const std::string module = command.substr(0, command.find('.'));
  const std::string call = command.substr(command.find('.') + 1);
  // These modules are offered whole. A call added to one of them in the page API table fails the
  // test below until runtime_page_api lists it as well.
  if (module == "app" || module == "event" || module == "window") return true;
  // fs.readTextFiles serves the workbench's project folder only.
  if (module == "fs") return call != "copyFile" && call != "remove" && call != "rename" && call != "readTextFiles";
  if (module == "dialog") return call == "open";
  if (module == "notification") return call == "isPermissionGranted" || call == "requestPermission";
  return false;  // path, shell, clipboard, and every module not in the table
}

TEST(Config, AllowlistIsExactlyTheRuntimeTable) {
  const shell::PageApiConfig config = runtime_page_api();
  // The set drops duplicates, so a smaller size than the list's means that a call was listed
  // twice.
  const std::set<std::string> offered(config.offered.begin(), config.offered.end());
  EXPECT_EQ(offered.size(), config.offered.size()) << "a call is listed twice";
  // Catches a misspelt name, which the loop over the table below would not see.
  for (const std::string& command : offered) EXPECT_NE(shell::page_api::find_call(command), nullptr) << command;
  for (const auto& entry : shell::page_api::page_api_calls()) {
    // Compares both ways: a call that is offered but not expected fails, and so does one that is
    // expected but not offered.
    EXPECT_EQ(offered.count(entry.command) == 1, runtime_offers(entry.command)) << entry.command;
  }
  EXPECT_EQ(config.fs_scope, shell::FsScope::HomeAndChosenFolders);
  EXPECT_TRUE(config.shell_open_pattern.empty());
}

TEST(Config, RuntimePageReachesOnlyItsHomeFolder) {
  TempDir t;
  fs::create_directories(t.folder() / "home");
  // Points HOME into the temporary folder, so the test does not depend on the user's real home.
  ScopedEnv home("HOME", t.str("home"));
  FakeApp app;
  shell::PageApi api(runtime_page_api(), {"ZOQ Apps Runtime", "0.1.0", "com.brevaneworks.zoqappsruntime", t.str()});
  const std::string inside = t.str("home/notes.txt");
  EXPECT_TRUE(call(api, app, "fs.writeTextFile", {{"path", inside}, {"contents", "x"}}).ok);
  // The path lies inside the allowed folder, so this refusal comes from the allowlist and not from
  // the scope. The check after it shows that the file was left alone.
  EXPECT_EQ(call(api, app, "fs.remove", {{"path", inside}}).error(),
            "fs.remove is not allowed: remove of the fs module is refused");
  EXPECT_TRUE(fs::exists(inside));
  // This file sits beside the home folder and is never created, so the message proves that the
  // scope is checked before the file is opened.
  EXPECT_EQ(call(api, app, "fs.readTextFile", {{"path", t.str("secret.txt")}}).error(),
            "fs.readTextFile: path is outside the allowed scope: " + t.str("secret.txt"));
  EXPECT_EQ(call(api, app, "path.homeDir").error(),
            "path.homeDir is not allowed: homeDir of the path module is refused");
  // The permission query is offered, unlike the call above, but the answer is a refusal.
  EXPECT_EQ(call(api, app, "notification.requestPermission").value, "denied");
}

}  // namespace
