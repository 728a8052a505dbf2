// The page API's pure pieces: path arithmetic, known folders, the shell-open rules, type
// filters and text encodings.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <regex>

#include "page_api/dialog_options.hpp"
#include "page_api/json_fields.hpp"
#include "page_api/known_folders.hpp"
#include "page_api/path_ops.hpp"
#include "page_api/shell_open.hpp"
#include "page_api/text.hpp"

namespace {

using namespace shell::page_api;

// The members are cut from the text itself and not by parsing and writing it out again. That is
// why key order, number spelling and even faulty values elsewhere come through.
TEST(JsonMembers, LeavesOutTopLevelMembersOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  // There are two outcomes. An object that can be followed to its end loses the members and the
  // white space between tokens; anything else comes back byte for byte, as with the missing comma
  // in {"code":"x" "y":1}.
  const Case cases[] = {
      {R"({"name":"A","code":"x","id":1})", R"({"name":"A","id":1})"},
      {R"( { "code" : "a \" } b" , "n" : null } )", R"({"n":null})"},  // escapes inside the value
      // Pretty-printed: the white space that lays it out goes, the strings' own stays.
      {"{\n  \"name\": \"A  b\",\n  \"code\": \"x\",\n  \"p\": {\n    \"t\": [ 1, \"\\\" :\" ]\n  }\n}\n",
       R"({"name":"A  b","p":{"t":[1,"\" :"]}})"},
      {R"({"code":1,"k":[1 2, tru e]})", R"({"k":[1 2,tru e]})"},  // still not JSON
      {R"({"code":{"code":[1,{"x":"}"}]},"k":[true,"]"]})", R"({"k":[true,"]"]})"},
      {R"({"k":{"code":1}})", R"({"k":{"code":1}})"},  // a nested member stays
      {R"({"code":"only"})", R"({})"},
      {R"({"a":1,"code":2.5e3})", R"({"a":1})"},
      {R"(["code"])", R"(["code"])"},  // not an object
      {R"({"code":)", R"({"code":)"},  // cut short
      {R"({"code":"x" "y":1})", R"({"code":"x" "y":1})"},
      {R"({"co\u0064e":"x","code":"y"})", R"({"co\u0064e":"x","code":"y"})"},  // an escaped key: unchanged
      {"", ""},
      {"{}", "{}"},
  };
  for (const Case& c : cases) EXPECT_EQ(without_members(c.in, {"code"}), c.out) << c.in;
  // Taking out the first and the last member must also take their commas, or the rest would not be
  // valid JSON.
  EXPECT_EQ(without_members(R"({"a":1,"b":2,"c":3})", {"a", "c"}), R"({"b":2})");
}

TEST(PathOps, NormalizeJoinResolve) {
  struct Case {
    std::string in, normalized;
  };
  // Normalizing works on the text alone and never looks at the disk. A trailing slash is kept, the
  // root swallows a ".." above it, and a relative path keeps the steps it cannot undo: in
  // "../a/.." the second ".." cancels "a" and the first one stays. Where nothing is left the
  // answer is ".".
  const Case cases[] = {
      {"", "."},    {"/", "/"},    {"a/b/../c", "a/c"}, {"/a//b/./c/", "/a/b/c/"}, {"../a/..", ".."}, {"/../a", "/a"},
      {"./", "./"}, {"a/..", "."}, {"//a", "/a"},       {"a/b/c/../../..", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(path_normalize(c.in), c.normalized) << c.in;

  EXPECT_EQ(path_join({"/home/u", "Documents", "x.zoqapp"}), "/home/u/Documents/x.zoqapp");
  // Empty parts are skipped, so this is a/../b, which comes down to "b".
  EXPECT_EQ(path_join({"a", "", "../b"}), "b");
  EXPECT_EQ(path_join({}), ".");
  EXPECT_EQ(path_join({"/a/", "/b/"}), "/a/b/");

  EXPECT_EQ(path_resolve({"/a/b", "c"}, "/cwd"), "/a/b/c");
  // The last absolute part wins and drops everything before it: "/c" discards "/a/b", and then "d"
  // is added. The second argument is used only when no part is absolute, as in the next line.
  EXPECT_EQ(path_resolve({"/a/b", "/c", "d"}, "/cwd"), "/c/d");
  EXPECT_EQ(path_resolve({"x", "../y"}, "/cwd/sub"), "/cwd/sub/y");
  EXPECT_EQ(path_resolve({}, "/cwd"), "/cwd");
  // Resolving drops a trailing slash, which normalizing and joining keep.
  EXPECT_EQ(path_resolve({"/a/b/"}, "/cwd"), "/a/b");
  EXPECT_EQ(path_resolve({"/.."}, "/cwd"), "/");
}

TEST(PathOps, DirnameBasenameExtname) {
  struct Case {
    std::string path, dirname, basename, extname;
  };
  // A trailing slash is ignored, so "/a/b/" is the entry "b" in "/a". A dot at the very start
  // makes a hidden name and not an extension, only the last dot counts, and a dot at the end is an
  // extension of its own.
  const Case cases[] = {
      {"/a/b/c.txt", "/a/b", "c.txt", ".txt"},
      {"/a/b/", "/a", "b", ""},
      {"a", ".", "a", ""},
      {"/", "/", "", ""},
      {"", ".", "", ""},
      {"/a", "/", "a", ""},
      {".bashrc", ".", ".bashrc", ""},
      {"archive.tar.gz", ".", "archive.tar.gz", ".gz"},
      {"name.", ".", "name.", "."},
      {"..", ".", "..", ""},
      {"//a", "//", "a", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_dirname(c.path), c.dirname) << c.path;
    EXPECT_EQ(path_basename(c.path), c.basename) << c.path;
    EXPECT_EQ(path_extname(c.path), c.extname) << c.path;
  }
  EXPECT_EQ(path_basename("/x/icon.png", ".png"), "icon");
  EXPECT_EQ(path_basename("/x/.png", ".png"), ".png");
  EXPECT_EQ(path_basename("/x/png", "png"), "png");  // the whole name is never stripped away
  EXPECT_TRUE(path_is_absolute("/x"));
  EXPECT_FALSE(path_is_absolute("x/y"));
  EXPECT_FALSE(path_is_absolute(""));
}

TEST(KnownFolders, MapsToXdgWithFallbacks) {
  // All the inputs are passed in, so the mapping can be checked without touching the environment
  // or the user's real folders.
  KnownFolderInputs in;
  in.home = "/home/ann";
  in.identifier = "com.example.app";
  in.resource_dir = "/opt/app";
  in.temp = "/tmp";
  // The keys are the XDG user-dirs names, which differ from the page's: PICTURES answers "picture"
  // and MUSIC answers "audio".
  in.user_dirs["PICTURES"] = "/home/ann/Bilder";
  in.user_dirs["MUSIC"] = "relative/ignored";
  in.xdg_cache_home = "/var/cache/ann";
  in.xdg_config_home = "not/absolute";
  struct Case {
    const char* name;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"home", "/home/ann"},
      {"document", "/home/ann/Documents"},  // no user-dirs entry
      {"picture", "/home/ann/Bilder"},
      {"audio", "/home/ann/Music"},  // a relative entry is ignored
      {"download", "/home/ann/Downloads"},
      {"cache", "/var/cache/ann"},
      {"appCache", "/var/cache/ann/com.example.app"},
      {"config", "/home/ann/.config"},  // relative XDG_CONFIG_HOME ignored
      {"appConfig", "/home/ann/.config/com.example.app"},
      {"data", "/home/ann/.local/share"},
      {"localData", "/home/ann/.local/share"},
      {"appData", "/home/ann/.local/share/com.example.app"},
      {"appLocalData", "/home/ann/.local/share/com.example.app"},
      {"appLog", "/home/ann/.local/share/com.example.app/logs"},
      {"resource", "/opt/app"},
      {"temp", "/tmp"},
      {"nonsense", std::nullopt},
      {"Documents", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(known_folder(in, c.name), c.folder) << c.name;
  // With every input filled in, each advertised name must resolve. A name added to the list but
  // not to the mapping fails here.
  for (const std::string& name : known_folder_names()) EXPECT_TRUE(known_folder(in, name)) << name;

  // Without a home folder the fallbacks have nothing to start from. The answer is no folder at
  // all, not a path such as "/Documents" at the root.
  KnownFolderInputs homeless;
  EXPECT_EQ(known_folder(homeless, "document"), std::nullopt);
  EXPECT_EQ(known_folder(homeless, "appCache"), std::nullopt);
}

TEST(ShellOpen, PatternAcceptsOnlyWholeTargetsOfTheAllowedForms) {
  const std::regex pattern(kShellOpenPattern, std::regex::ECMAScript);
  struct Case {
    std::string target;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.com/path?q=1", true},
      {"http://127.0.0.1:8080/", true},
      {"mailto:someone@example.com", true},
      {"tel:+441234567", true},
      {"C:\\Users\\ann\\Desktop", true},
      {"d:/projects", true},
      {"\\\\server\\share\\folder", true},
      {"/home/ann/Documents", true},
      {"\\folder", true},
      {"file:///etc/passwd", false},
      {"ftp://example.com/file", false},
      {"Documents/folder", false},
      {"./folder", false},
      {"javascript:alert(1)", false},
      {"HTTPS://EXAMPLE.COM", false},
      {"", false},
      {" https://example.com", false},
      {"https://example.com\nfile:///etc/passwd", false},
      {"C:relative", false},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_open_matches(&pattern, c.target), c.allowed) << c.target;
  // No pattern means that nothing may be opened.
  EXPECT_FALSE(shell_open_matches(nullptr, "https://example.com"));
}

TEST(ShellOpen, PlansWhatTheDesktopCanOpen) {
  // This helper and the next return an empty string when the plan is of another kind, so a wrong
  // kind shows up as a failed comparison and not as an exception from `std::get`.
  const auto uri = [](const std::string& t) {
    const OpenPlan p = plan_shell_open(t);
    return std::holds_alternative<OpenUri>(p) ? std::get<OpenUri>(p).uri : "";
  };
  const auto path = [](const std::string& t) {
    const OpenPlan p = plan_shell_open(t);
    return std::holds_alternative<OpenPath>(p) ? std::get<OpenPath>(p).path : "";
  };
  // A web address is passed on as it is, space included. Escaping happens only where a new address
  // is built, as for the network path below, whose space becomes %20.
  EXPECT_EQ(uri("https://example.com/a b"), "https://example.com/a b");
  EXPECT_EQ(uri("mailto:x@example.com"), "mailto:x@example.com");
  EXPECT_EQ(uri("\\\\server\\share\\my folder"), "smb://server/share/my%20folder");
  EXPECT_EQ(path("/home/ann/a\\b"), "/home/ann/a\\b");  // a backslash in a Linux name stays
  // A leading backslash marks the target as written in Windows style, so each backslash becomes a
  // slash. In the line above, the leading slash marks a Linux path and the inner backslash is part
  // of a name.
  EXPECT_EQ(path("\\tmp\\x"), "/tmp/x");
  EXPECT_TRUE(std::holds_alternative<OpenRefusal>(plan_shell_open("C:\\Users")));
  // These are just two backslashes: a network path without a server, from which no address can be
  // made.
  EXPECT_TRUE(std::holds_alternative<OpenRefusal>(plan_shell_open("\\\\")));
}

TEST(DialogFilters, ExtensionsMatchWithoutRegardToCase) {
  // Each letter becomes a bracket with both cases; digits and dots stand for themselves. A leading
  // dot in the input is not doubled, and a lone "*" stays a glob for every file.
  EXPECT_EQ(extension_glob("png"), "*.[pP][nN][gG]");
  EXPECT_EQ(extension_glob(".Zoqapp"), "*.[zZ][oO][qQ][aA][pP][pP]");
  EXPECT_EQ(extension_glob("*"), "*");
  EXPECT_EQ(extension_glob("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  struct Case {
    const char* extension;
    const char* file;
    bool matches;
  };
  // The "a?" rows check that a wildcard character in an extension is matched literally: it fits
  // "x.a?" but not "x.ab". A file called just "png" has no dot and so no extension.
  const Case cases[] = {
      {"png", "icon.PNG", true},  {"png", "icon.png", true}, {"png", "icon.Png", true},
      {"png", "icon.jpg", false}, {"png", "png", false},     {"quillodesk", "A.QuilloDesk", true},
      {"a?", "x.a?", true},       {"a?", "x.ab", false},     {"7z", "b.7Z", true},
  };
  for (const Case& c : cases) {
    // `fnmatch` returns 0 for a match.
    EXPECT_EQ(fnmatch(extension_glob(c.extension).c_str(), c.file, 0) == 0, c.matches) << c.extension << " " << c.file;
  }
}

TEST(Text, Base64RoundTripsAndRejectsMalformedInput) {
  // Lengths 0 to 6 go through each padding form twice: one byte left over gives "==", two give
  // "=", none gives no padding. The last sample needs its length because it starts with NUL.
  const std::string samples[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar", std::string("\0\xff\x10", 3)};
  const std::string encoded[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy", "AP8Q"};
  for (std::size_t i = 0; i < std::size(samples); ++i) {
    EXPECT_EQ(base64_encode(samples[i]), encoded[i]);
    EXPECT_EQ(base64_decode(encoded[i]), samples[i]);
  }
  // Padding of the wrong length, padding followed by more data, a line break and a character
  // outside the alphabet all give no value. Nothing is skipped or decoded in part.
  for (const char* bad : {"Zg=", "Z===", "Zm9v\n", "Zg==Zg==", "Zm9*", "=Zm9"})
    EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
}

TEST(Text, Utf8ChecksAndLossyNames) {
  EXPECT_TRUE(shell::is_valid_utf8("plain é € 😀"));
  // In turn: a byte that UTF-8 never uses, NUL in an overlong form, half of a surrogate pair, a
  // code point above U+10FFFF, and a sequence cut short.
  for (const char* bad : {"\xff", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82"}) {
    EXPECT_FALSE(shell::is_valid_utf8(bad)) << bad;
  }
  // Long ASCII runs are checked in words: a bad byte or a cut sequence at every place around them.
  for (std::size_t at = 0; at < 20; ++at) {
    std::string text(20, 'a');
    // These three bytes are the euro sign. Without the third, the next letter stands where a
    // continuation byte is due; the last step leaves a lone ff among the letters. All three forms
    // are tried at each offset.
    text.insert(at, "\xe2\x82\xac");
    EXPECT_TRUE(shell::is_valid_utf8(text)) << at;
    text.erase(at + 2, 1);
    EXPECT_FALSE(shell::is_valid_utf8(text)) << at;
    text[at] = '\xff';
    text.erase(at + 1, 1);
    EXPECT_FALSE(shell::is_valid_utf8(text)) << at;
  }
  // One bad byte becomes one replacement character, and its neighbours stay. The literals are
  // split because "b" would otherwise be read as a hex digit.
  EXPECT_EQ(shell::to_valid_utf8("a\xff"
                                 "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(shell::to_valid_utf8("é"), "é");
}

}  // namespace
