// Page-API calls through PageApi::call against the real file system in temp folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "page_api/calls.hpp"
#include "page_api/shell_open.hpp"
#include "test_support.hpp"

namespace {

using namespace page_api_test;
using shell::FsScope;
using shell::PageApi;
using shell::PageApiConfig;

// Offers each command in the shell's own call table, so a test built on this config meets refusals
// only from arguments, the folder scope, the open pattern or the system. A test about commands
// that are not offered has to fill `offered` itself.
PageApiConfig offering_everything(FsScope scope) {
  PageApiConfig config;
  for (const auto& entry : shell::page_api::page_api_calls()) config.offered.push_back(entry.command);
  config.fs_scope = scope;
  config.shell_open_pattern = shell::page_api::kShellOpenPattern;
  return config;
}

// The third field, the identifier, becomes the last part of the appCache folder. `resource_dir` is
// what `baseDir` "resource" resolves to, so a test that reads resources passes a folder it has
// filled.
shell::PageApiContext context(const std::string& resource_dir = "/opt/quillo") {
  return {"ZOQ Apps", "0.3.9", "com.brevaneworks.zoqapps", resource_dir};
}

// Each test gets its own temp folder, with HOME and the XDG cache folder pointing into it, so
// known folders resolve inside the test's tree and not in the account that runs it.
class PageApiCalls : public ::testing::Test {
 protected:
  // Must stay the first member: `home` and `cache` build their values from it, and members are
  // destroyed in reverse order, so both variables end before the folder does.
  TempDir tmp;
  FakeApp app;
  ScopedEnv home{"HOME", tmp.str("home")};
  ScopedEnv cache{"XDG_CACHE_HOME", tmp.str("cache")};
  // Starts each test without an automation value, whatever the outer environment holds. Tests with
  // scripted dialogs or recorded opens put "1" over it with a local ScopedEnv, which ends before
  // this one.
  ScopedEnv automation{"QUILLO_AUTOMATION", std::nullopt};

  // The default is an empty object and not null or an array, because a call's arguments must be an
  // object. The same `app` serves every call of one test, so emitted events add up there.
  Answer run(PageApi& api, const std::string& command, const json& args = json::object()) {
    return call(api, app, command, args);
  }
};

TEST_F(PageApiCalls, TextAndBytesRoundTripWithCreateReplaceAndAppend) {
  PageApi api(offering_everything(FsScope::Anywhere), context());
  const std::string file = tmp.str("data/notes.txt");
  fs::create_directories(tmp.folder() / "data");

  EXPECT_TRUE(run(api, "fs.writeTextFile", {{"path", file}, {"contents", "héllo"}}).ok);
  // With `append` the text goes after what is there. The write without it, further down, replaces
  // the whole file, so "new" is all that remains.
  EXPECT_TRUE(run(api, "fs.writeTextFile", {{"path", file}, {"contents", " world"}, {"append", true}}).ok);
  EXPECT_EQ(run(api, "fs.readTextFile", {{"path", file}}).value, "héllo world");
  EXPECT_TRUE(run(api, "fs.writeTextFile", {{"path", file}, {"contents", "new"}}).ok);
  EXPECT_EQ(read_file(file), "new");

  const std::string bin = tmp.str("data/blob.bin");
  // "AP8Q" stands for the three bytes 00 ff 10, and the "QQ==" appended next for the single byte
  // 41, the letter A.
  EXPECT_TRUE(run(api, "fs.writeFile", {{"path", bin}, {"data", "AP8Q"}}).ok);
  EXPECT_TRUE(run(api, "fs.writeFile", {{"path", bin}, {"data", "QQ=="}, {"append", true}}).ok);
  // The literal is split so that the A is not read as a further hex digit of \x10. The length 4 is
  // needed because the first byte is NUL, where a plain C string would end.
  EXPECT_EQ(read_file(bin), std::string("\0\xff\x10"
                                        "A",
                                        4));
  // The first write was a full group of three bytes, so the encoding of the whole file is simply
  // both inputs in a row.
  EXPECT_EQ(run(api, "fs.readFile", {{"path", bin}}).value, "AP8QQQ==");

  // The byte ff cannot occur in UTF-8. Reading one text file fails on it, while `fs.readTextFiles`
  // puts a replacement character in its place.
  const Answer not_text = run(api, "fs.readTextFile", {{"path", bin}});
  EXPECT_FALSE(not_text.ok);
  EXPECT_NE(not_text.error().find("not valid UTF-8"), std::string::npos) << not_text.error();

  // The whole message is compared: the command, the full path and the system's own reason.
  const Answer missing = run(api, "fs.readTextFile", {{"path", tmp.str("data/none.txt")}});
  EXPECT_EQ(missing.error(),
            "fs.readTextFile: could not read " + tmp.str("data/none.txt") + ": No such file or directory");
  // Data that cannot be decoded is reported as an argument error that names the key, not as a
  // failed write.
  const Answer bad_data = run(api, "fs.writeFile", {{"path", bin}, {"data", "***"}});
  EXPECT_EQ(bad_data.error(), "invalid args `data` for command `fs.writeFile`: expected base64 text");
}

// A bad entry gets its own row with an error and the call still succeeds, so one unreadable file
// does not hide the others.
TEST_F(PageApiCalls, ReadTextFilesAnswersEveryMatchingEntryOfOneFolder) {
  PageApi api(offering_everything(FsScope::Anywhere), context());
  const fs::path dir = tmp.folder() / "project";
  write_file(dir / "a.zoqapp", "alpha");
  write_file(dir / "B.ZOQAPP", "beta");
  write_file(dir / "c.quillodesk", "gamma");
  write_file(dir / "notes.txt", "not listed");
  // Ten bytes here and eleven in the next file: the two sides of the `maxBytes` limit of 10 passed
  // below.
  write_file(dir / "exact.zoqapp", "0123456789");
  write_file(dir / "big.zoqapp", "0123456789X");
  write_file(dir / "latin1.zoqapp", "caf\xe9");
  // A folder whose own name matches gets a row with an error. `nested` does not match, and the
  // matching file inside it must stay out of the answer, which shows that the listing does not
  // descend.
  fs::create_directories(dir / "folder.zoqapp");
  fs::create_directories(dir / "nested");
  write_file(dir / "nested/deep.zoqapp", "not listed");
  // /dev/zero never reports an end of file and its size reads as zero, so neither reading to the
  // end nor a size check alone would deal with it. The file type has to decide.
  fs::create_symlink("/dev/zero", dir / "zero.zoqapp");
  // Opening a fifo for reading normally waits until something opens it for writing. Nothing does
  // here, so a plain open would hang the test.
  ASSERT_EQ(::mkfifo((dir / "pipe.zoqapp").c_str(), 0600), 0);
  fs::create_symlink(dir / "gone", dir / "dangling.zoqapp");

  const Answer a = run(api, "fs.readTextFiles",
                       {{"path", dir.string()}, {"extensions", {".zoqapp", ".quillodesk"}}, {"maxBytes", 10}});
  ASSERT_TRUE(a.ok) << a.error();
  // In each row exactly one of `text` and `error` is null, which is how the page tells content
  // from failure, even for an empty file.
  struct Row {
    const char* name;
    json text, error;
  };
  // The rows are in byte order of the names, so "B.ZOQAPP" (42 hex) comes before "a.zoqapp" (61
  // hex).
  const Row expected[] = {
      {"B.ZOQAPP", "beta", nullptr},  // any case
      {"a.zoqapp", "alpha", nullptr},
      {"big.zoqapp", nullptr, "file is larger than 10 bytes"},
      {"c.quillodesk", "gamma", nullptr},
      {"dangling.zoqapp", nullptr, "No such file or directory"},
      {"exact.zoqapp", "0123456789", nullptr},  // the limit itself is allowed
      {"folder.zoqapp", nullptr, "it is a folder"},
      {"latin1.zoqapp", "caf\xef\xbf\xbd", nullptr},   // invalid bytes replaced
      {"pipe.zoqapp", nullptr, "not a regular file"},  // without waiting for a writer
      {"zero.zoqapp", nullptr, "not a regular file"},  // a device behind a link
  };
  // Stops the test on a wrong count, because the loop below indexes the answer by the length of
  // `expected`.
  ASSERT_EQ(a.value.size(), std::size(expected)) << a.value.dump();
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(a.value[i], (json{{"name", expected[i].name}, {"text", expected[i].text}, {"error", expected[i].error}}));
  }

  // Here the file's extension is in capitals and the wanted one is not. They match, and the row
  // keeps the name as it is on disk. The path "p" resolves below HOME, which the fixture set to
  // this folder.
  write_file(tmp.folder() / "home/p/one.TXT", "1");
  EXPECT_EQ(
      run(api, "fs.readTextFiles", {{"path", "p"}, {"extensions", {".txt"}}, {"maxBytes", 100}, {"baseDir", "home"}})
          .value,
      (json{{{"name", "one.TXT"}, {"text", "1"}, {"error", nullptr}}}));
  // When the folder itself cannot be read there are no rows to carry the error, so the whole call
  // fails.
  EXPECT_EQ(
      run(api, "fs.readTextFiles", {{"path", tmp.str("none")}, {"extensions", {".zoqapp"}}, {"maxBytes", 1}}).error(),
      "fs.readTextFiles: could not read folder " + tmp.str("none") + ": No such file or directory");
  // A negative number, a fraction, a string and a number beyond any integer type are all refused.
  // `rfind(prefix, 0)` gives 0 only when the message starts with the prefix, so the wording after
  // it may vary.
  for (const json& bad : {json(-1), json(1.5), json("10"), json(1e300)}) {
    EXPECT_EQ(run(api, "fs.readTextFiles", {{"path", dir.string()}, {"extensions", {".zoqapp"}}, {"maxBytes", bad}})
                  .error()
                  .rfind("invalid args `maxBytes` for command `fs.readTextFiles`: ", 0),
              0u)
        << bad;
  }
}

// Leaving out fields is best effort: text that is not a complete JSON object comes back as it is,
// without an error.
TEST_F(PageApiCalls, ReadTextFilesCanLeaveOutFieldsOfJsonObjects) {
  const fs::path dir = tmp.folder() / "omit";
  write_file(dir / "object.zoqapp", R"({"name":"A","code":"x","id":"1"})");
  write_file(dir / "other.zoqapp", R"(["code"])");
  write_file(dir / "broken.zoqapp", R"({"code":)");
  PageApi api(offering_everything(FsScope::Anywhere), context());
  // No file has a field called "absent". Naming one that is missing changes nothing.
  const Answer a =
      run(api, "fs.readTextFiles",
          {{"path", dir.string()}, {"extensions", {".zoqapp"}}, {"maxBytes", 100}, {"omitFields", {"code", "absent"}}});
  ASSERT_TRUE(a.ok) << a.error();
  // "name" stays ahead of "id" as in the file. Writing the object out again with sorted keys would
  // turn them round.
  EXPECT_EQ(a.value, (json{{{"name", "broken.zoqapp"}, {"text", R"({"code":)"}, {"error", nullptr}},
                           {{"name", "object.zoqapp"}, {"text", R"({"name":"A","id":"1"})"}, {"error", nullptr}},
                           {{"name", "other.zoqapp"}, {"text", R"(["code"])"}, {"error", nullptr}}}));
  // A single field name still has to come in an array. A bare string is refused and not taken as a
  // list of one.
  EXPECT_EQ(run(api, "fs.readTextFiles",
                {{"path", dir.string()}, {"extensions", {".zoqapp"}}, {"maxBytes", 100}, {"omitFields", "code"}})
                .error()
                .rfind("invalid args `omitFields` for command `fs.readTextFiles`: ", 0),
            0u);
}

// An early call is one named in the config with its exact arguments. Its answer may be used once;
// after that the same call has to see the current state of the disk.
TEST_F(PageApiCalls, AnEarlyCallAnswersTheFirstEqualCallOnly) {
  // Written before the PageApi is made, so the file is there however soon the early call runs.
  write_file(tmp.folder() / "home/Projects/a.zoqapp", R"({"name":"A","code":"x"})");
  const json args = {{"path", "Projects"},
                     {"baseDir", "home"},
                     {"extensions", json::array({".zoqapp"})},
                     {"maxBytes", 100},
                     {"omitFields", json::array({"code"})}};
  PageApiConfig config = offering_everything(FsScope::Anywhere);
  // The same `args` value is used here and in the calls below, since only an equal call can take
  // the early answer.
  config.early_calls = {{"fs.readTextFiles", args}};
  PageApi api(config, context());
  const json a = {{"name", "a.zoqapp"}, {"text", R"({"name":"A"})"}, {"error", nullptr}};
  EXPECT_EQ(run(api, "fs.readTextFiles", args).value, json::array({a}));

  // The next equal call reads the folder again.
  write_file(tmp.folder() / "home/Projects/b.zoqapp", R"({"name":"B"})");
  const json b = {{"name", "b.zoqapp"}, {"text", R"({"name":"B"})"}, {"error", nullptr}};
  // A reused early answer would hold only `a`. Seeing `b` as well proves that the folder was read
  // again.
  EXPECT_EQ(run(api, "fs.readTextFiles", args).value, json::array({a, b}));
}

// `names` narrows the reading to listed entries, and the extension filter still applies to them.
TEST_F(PageApiCalls, ReadTextFilesCanReadOnlyNamedFiles) {
  const fs::path dir = tmp.folder() / "named";
  write_file(dir / "a.zoqapp", "alpha");
  write_file(dir / "b.zoqapp", "beta");
  write_file(dir / "c.txt", "gamma");
  PageApi api(offering_everything(FsScope::Anywhere), context());
  const auto read = [&](const json& names) {
    return run(api, "fs.readTextFiles",
               {{"path", dir.string()}, {"extensions", {".zoqapp"}}, {"maxBytes", 100}, {"names", names}});
  };
  // Rows follow the order of the request and not of the alphabet. "c.txt" is dropped without a row
  // because its extension is not wanted, while "gone.zoqapp" passes the filter and so gets a row
  // with an error.
  EXPECT_EQ(read({"b.zoqapp", "c.txt", "gone.zoqapp", "a.zoqapp"}).value,
            (json{{{"name", "b.zoqapp"}, {"text", "beta"}, {"error", nullptr}},
                  {{"name", "gone.zoqapp"}, {"text", nullptr}, {"error", "No such file or directory"}},
                  {{"name", "a.zoqapp"}, {"text", "alpha"}, {"error", nullptr}}}));
  // An empty list reads nothing. Leaving `names` out is different: then every matching entry is
  // read.
  EXPECT_EQ(read(json::array()).value, json::array());
  // A name must be a bare entry of the folder. Even "../named/a.zoqapp", which leads back to an
  // existing file, is refused, and the refusal covers the whole call and not just one row.
  for (const char* bad : {"../named/a.zoqapp", "x/a.zoqapp", "..", ""}) {
    EXPECT_EQ(read({bad}).error().rfind("invalid args `names` for command `fs.readTextFiles`: ", 0), 0u) << bad;
  }
  // A missing folder is still reported as such. The named file does not turn it into a row with an
  // error.
  EXPECT_EQ(run(api, "fs.readTextFiles",
                {{"path", tmp.str("none")}, {"extensions", {".zoqapp"}}, {"maxBytes", 1}, {"names", {"a.zoqapp"}}})
                .error(),
            "fs.readTextFiles: could not read folder " + tmp.str("none") + ": No such file or directory");
}

// The scope is checked once for the folder and again for each entry, since an entry may be a link
// that leads elsewhere.
TEST_F(PageApiCalls, ReadTextFilesKeepsTheScopeOfEachEntry) {
  const fs::path home = tmp.folder() / "home";
  write_file(home / "mine.zoqapp", "mine");
  write_file(tmp.folder() / "outside.zoqapp", "secret");
  // The link lies inside the home folder but its target does not, and the target decides.
  fs::create_symlink(tmp.folder() / "outside.zoqapp", home / "leak.zoqapp");
  PageApi api(offering_everything(FsScope::HomeAndChosenFolders), context());
  const Answer a = run(api, "fs.readTextFiles",
                       {{"path", "."}, {"extensions", {".zoqapp"}}, {"maxBytes", 100}, {"baseDir", "home"}});
  // The refused entry keeps its row, with its name and a reason but without text, and its
  // neighbour is still read.
  EXPECT_EQ(a.value, (json{{{"name", "leak.zoqapp"}, {"text", nullptr}, {"error", "path is outside the allowed scope"}},
                           {{"name", "mine.zoqapp"}, {"text", "mine"}, {"error", nullptr}}}));
  // The temp folder is the parent of the home folder, so it lies outside the scope and the call
  // fails before any listing.
  EXPECT_EQ(run(api, "fs.readTextFiles", {{"path", tmp.str()}, {"extensions", {".zoqapp"}}, {"maxBytes", 100}}).error(),
            "fs.readTextFiles: path is outside the allowed scope: " + tmp.str());
}

// The single-file reads and the copy follow the same rule as the folder reading: only regular
// files are opened for their content.
TEST_F(PageApiCalls, ReadsRefuseDevicesAndFifosWithoutBlocking) {
  PageApi api(offering_everything(FsScope::Anywhere), context());
  fs::create_symlink("/dev/zero", tmp.folder() / "zero.zoqapp");
  ASSERT_EQ(::mkfifo(tmp.str("pipe.zoqapp").c_str(), 0600), 0);
  // `shown` is the path that the read errors print. For the link that is its target, /dev/zero,
  // while the copy error prints the path as the page gave it.
  struct Case {
    std::string path, shown;
  };
  const Case cases[] = {{tmp.str("zero.zoqapp"), "/dev/zero"}, {tmp.str("pipe.zoqapp"), tmp.str("pipe.zoqapp")}};
  for (const Case& c : cases) {
    for (const char* command : {"fs.readFile", "fs.readTextFile"}) {
      EXPECT_EQ(run(api, command, {{"path", c.path}}).error(),
                std::string(command) + ": could not read " + c.shown + ": not a regular file");
    }
    EXPECT_EQ(run(api, "fs.copyFile", {{"fromPath", c.path}, {"toPath", tmp.str("copy")}}).error(),
              "fs.copyFile: could not copy " + c.path + ": not a regular file");
    // A refused copy must not leave an empty or partial target. The second case would also trip
    // over one left by the first.
    EXPECT_FALSE(fs::exists(tmp.folder() / "copy"));
  }
}

// The steps build on each other: later ones use the tree that the earlier ones made, so their
// order matters.
TEST_F(PageApiCalls, FoldersRecursiveRemoveRenameCopyExists) {
  PageApi api(offering_everything(FsScope::Anywhere), context());
  const fs::path root = tmp.folder() / "project";
  EXPECT_FALSE(run(api, "fs.mkdir", {{"path", (root / "a/b").string()}}).ok);  // no parents without recursive
  EXPECT_TRUE(run(api, "fs.mkdir", {{"path", (root / "a/b").string()}, {"recursive", true}}).ok);
  // With `recursive`, making a folder that already exists succeeds. The next line shows that
  // without it the same request fails.
  EXPECT_TRUE(run(api, "fs.mkdir", {{"path", (root / "a/b").string()}, {"recursive", true}}).ok);
  EXPECT_FALSE(run(api, "fs.mkdir", {{"path", (root / "a/b").string()}}).ok);
  write_file(root / "a/b/c.txt", "c");
  write_file(root / "top.txt", "t");
  // The link points to a folder, yet the listing must describe the link itself: neither directory
  // nor file.
  fs::create_symlink(root / "a", root / "link");

  const Answer flat = run(api, "fs.readDir", {{"path", root.string()}});
  ASSERT_TRUE(flat.ok) << flat.error();
  EXPECT_EQ(flat.value, json::parse(R"([
    {"name":"a","isDirectory":true,"isFile":false,"isSymlink":false},
    {"name":"link","isDirectory":false,"isFile":false,"isSymlink":true},
    {"name":"top.txt","isDirectory":false,"isFile":true,"isSymlink":false}])"));
  const Answer deep = run(api, "fs.readDir", {{"path", root.string()}, {"recursive", true}});
  ASSERT_TRUE(deep.ok);
  // Index 0 is "a" and index 1 is "link", because entries are sorted by name. A recursive listing
  // nests each folder's entries under `children`.
  EXPECT_EQ(deep.value[0]["children"][0]["name"], "b");
  EXPECT_EQ(deep.value[0]["children"][0]["children"][0]["name"], "c.txt");
  EXPECT_FALSE(deep.value[1].contains("children"));  // links are not followed

  EXPECT_TRUE(
      run(api, "fs.copyFile", {{"fromPath", (root / "top.txt").string()}, {"toPath", (root / "copy.txt").string()}})
          .ok);
  EXPECT_EQ(read_file(root / "copy.txt"), "t");
  EXPECT_TRUE(
      run(api, "fs.rename", {{"oldPath", (root / "copy.txt").string()}, {"newPath", (root / "moved.txt").string()}})
          .ok);
  // A missing path is a plain false here and not an error. Errors are left for paths that may not
  // be asked about or cannot be resolved.
  EXPECT_EQ(run(api, "fs.exists", {{"path", (root / "copy.txt").string()}}).value, false);
  EXPECT_EQ(run(api, "fs.exists", {{"path", (root / "moved.txt").string()}}).value, true);

  // Removing a link removes the link, never what it points to.
  EXPECT_TRUE(run(api, "fs.remove", {{"path", (root / "link").string()}}).ok);
  EXPECT_TRUE(fs::exists(root / "a/b/c.txt"));
  // Without `recursive` a folder that holds something is refused as a whole, and the check after
  // it makes sure that nothing inside was deleted on the way.
  EXPECT_FALSE(run(api, "fs.remove", {{"path", (root / "a").string()}}).ok);  // not empty
  EXPECT_TRUE(fs::exists(root / "a/b/c.txt"));
  EXPECT_TRUE(run(api, "fs.remove", {{"path", (root / "a").string()}, {"recursive", true}}).ok);
  EXPECT_FALSE(fs::exists(root / "a"));
  EXPECT_TRUE(run(api, "fs.remove", {{"path", (root / "moved.txt").string()}}).ok);
  // Removing a file that is already gone is an error, so the page can tell it from a removal that
  // took place.
  EXPECT_FALSE(run(api, "fs.remove", {{"path", (root / "moved.txt").string()}}).ok);
}

TEST_F(PageApiCalls, BaseDirResolvesRelativePathsAgainstKnownFolders) {
  PageApi api(offering_everything(FsScope::Anywhere), context(tmp.str("res")));
  write_file(tmp.folder() / "res/tools/info.txt", "resource");
  EXPECT_EQ(run(api, "fs.readTextFile", {{"path", "tools/info.txt"}, {"baseDir", "resource"}}).value, "resource");

  // An empty path is refused even with a `baseDir`. The base folder itself is written as ".", as
  // in the next call, which has to pass `recursive` because the test has made no cache folder yet.
  EXPECT_TRUE(run(api, "fs.mkdir", {{"path", ""}, {"baseDir", "appCache"}, {"recursive", true}}).ok == false);
  EXPECT_TRUE(run(api, "fs.mkdir", {{"path", "."}, {"baseDir", "appCache"}, {"recursive", true}}).ok);
  EXPECT_TRUE(run(api, "fs.writeTextFile", {{"path", "build-log.txt"}, {"contents", "x"}, {"baseDir", "appCache"}}).ok);
  // appCache is XDG_CACHE_HOME followed by the identifier from `context`.
  EXPECT_EQ(read_file(tmp.folder() / "cache/com.brevaneworks.zoqapps/build-log.txt"), "x");
  EXPECT_EQ(run(api, "path.appCacheDir").value, tmp.str("cache/com.brevaneworks.zoqapps"));
  EXPECT_EQ(run(api, "path.resourceDir").value, tmp.str("res"));
  EXPECT_EQ(run(api, "path.homeDir").value, tmp.str("home"));

  // The known name is "download", and names must match exactly. An unknown one is an argument
  // error and does not fall back to another folder.
  EXPECT_EQ(run(api, "fs.exists", {{"path", "x"}, {"baseDir", "Downloads"}}).error(),
            "invalid args `baseDir` for command `fs.exists`: unknown or unavailable folder \"Downloads\"");
  // A relative path without a `baseDir` is refused, so no answer depends on the working directory
  // of the process.
  EXPECT_EQ(run(api, "fs.exists", {{"path", "relative.txt"}}).error(),
            "fs.exists: path must be absolute or relative to a baseDir: relative.txt");
}

// The scope is Anywhere, so the targets would be in reach by themselves. It is the ".." step that
// gets these calls refused.
TEST_F(PageApiCalls, ParentStepsAreRefusedAndNothingIsDone) {
  PageApi api(offering_everything(FsScope::Anywhere), context());
  fs::create_directories(tmp.folder() / "a");
  // Worked out, this path is escaped.txt directly in the temp folder. The check below makes sure
  // that no such file appears.
  const std::string sneaky = tmp.str("a/../escaped.txt");
  const Answer write = run(api, "fs.writeTextFile", {{"path", sneaky}, {"contents", "x"}});
  EXPECT_EQ(write.error(),
            "fs.writeTextFile: path holds a parent-folder step (\"..\"), which is not allowed: " + sneaky);
  EXPECT_FALSE(fs::exists(tmp.folder() / "escaped.txt"));
  EXPECT_FALSE(run(api, "fs.mkdir", {{"path", "../x"}, {"baseDir", "home"}, {"recursive", true}}).ok);
  EXPECT_FALSE(fs::exists(tmp.folder() / "x"));
  // Both paths are checked before the move. A bad new path leaves the old folder where it was.
  EXPECT_FALSE(run(api, "fs.rename", {{"oldPath", tmp.str("a")}, {"newPath", tmp.str("a/../b")}}).ok);
  EXPECT_TRUE(fs::exists(tmp.folder() / "a"));
}

TEST_F(PageApiCalls, HomeScopeRefusesPathsOutsideAndLinksLeavingIt) {
  const fs::path home = tmp.folder() / "home";
  fs::create_directories(home);
  // "homeX" starts with the same letters as "home". A scope check that only compared text prefixes
  // would let it in.
  fs::create_directories(tmp.folder() / "homeX");
  fs::create_directory_symlink(tmp.folder() / "homeX", home / "out");
  // The target does not exist yet, so following the link while writing would create a new file
  // outside the home folder.
  fs::create_symlink(tmp.folder() / "planted.txt", home / "dangling");
  PageApi api(offering_everything(FsScope::HomeAndChosenFolders), context());

  EXPECT_TRUE(run(api, "fs.writeTextFile", {{"path", (home / "ok.txt").string()}, {"contents", "fine"}}).ok);
  EXPECT_EQ(run(api, "fs.readTextFile", {{"path", "ok.txt"}, {"baseDir", "home"}}).value, "fine");

  struct Case {
    std::string path;
    fs::path must_not_exist;
  };
  // Three ways out of the scope: a sibling with a similar name, a link to a folder, and a link to
  // a file that is not there yet. Each error shows the path as the page asked for it, not where it
  // leads.
  const Case refused[] = {
      {tmp.str("homeX/a.txt"), tmp.folder() / "homeX/a.txt"},
      {(home / "out/b.txt").string(), tmp.folder() / "homeX/b.txt"},
      {(home / "dangling").string(), tmp.folder() / "planted.txt"},
  };
  for (const Case& c : refused) {
    const Answer a = run(api, "fs.writeTextFile", {{"path", c.path}, {"contents", "x"}});
    EXPECT_EQ(a.error(), "fs.writeTextFile: path is outside the allowed scope: " + c.path);
    EXPECT_FALSE(fs::exists(c.must_not_exist)) << c.path;
  }
  // `exists` is held to the scope too. It fails instead of answering false, so the page learns
  // nothing about files outside.
  EXPECT_FALSE(run(api, "fs.exists", {{"path", "/etc/passwd"}}).ok);
  EXPECT_FALSE(api.may_read("/etc/passwd"));
  // `may_read` follows the same rules without making a call: a path through a link is judged by
  // where it leads. A ".." step and a relative path are both turned down, although ok.txt itself
  // may be read.
  EXPECT_FALSE(api.may_read((home / "out/b.txt").string()));
  EXPECT_TRUE(api.may_read((home / "ok.txt").string()));
  EXPECT_FALSE(api.may_read((home / "x/../ok.txt").string()));
  EXPECT_FALSE(api.may_read("ok.txt"));
}

// Choosing a folder in a dialog widens the scope, but by one level only: the folder and what lies
// directly in it.
TEST_F(PageApiCalls, ScriptedOpenDialogAdmitsTheChosenFolderWithItsDirectEntries) {
  const fs::path shared = tmp.folder() / "shared";
  write_file(shared / "log.txt", "entry");
  write_file(shared / "sub/deeper.txt", "deep");
  const fs::path answers = tmp.folder() / "answers.json";
  write_file(answers, json::array({{{"dialog", "open"}, {"answer", shared.string()}}}).dump());
  const fs::path requests = tmp.folder() / "dialogs.log";
  ScopedEnv on{"QUILLO_AUTOMATION", "1"};
  ScopedEnv script{"QUILLO_TEST_DIALOG_ANSWERS", answers.string()};
  ScopedEnv log{"QUILLO_TEST_DIALOG_LOG", requests.string()};
  PageApi api(offering_everything(FsScope::HomeAndChosenFolders), context());

  // Read before the dialog to show that the grant comes from the choice and not from the config.
  EXPECT_FALSE(run(api, "fs.readTextFile", {{"path", (shared / "log.txt").string()}}).ok);
  const Answer chosen = run(api, "dialog.open", {{"directory", true}, {"title", "Pick"}});
  EXPECT_EQ(chosen.value, shared.string());
  // The parser accepts a single JSON document, so the log has to be read while it holds just one
  // request.
  EXPECT_EQ(json::parse(read_file(requests))["request"]["title"], "Pick");
  EXPECT_EQ(run(api, "fs.readTextFile", {{"path", (shared / "log.txt").string()}}).value, "entry");
  EXPECT_TRUE(run(api, "fs.writeTextFile", {{"path", (shared / "new.txt").string()}, {"contents", "n"}}).ok);
  EXPECT_TRUE(run(api, "fs.readDir", {{"path", shared.string()}}).ok);
  // The file exists and its parent lies in the chosen folder, but it is two levels down and so not
  // covered.
  EXPECT_FALSE(run(api, "fs.readTextFile", {{"path", (shared / "sub/deeper.txt").string()}}).ok);

  // The queue is used up: a test that forgot an answer hears so.
  const Answer none = run(api, "dialog.open", json::object());
  EXPECT_EQ(none.error(), "dialog.open: no scripted dialog answer left in " + answers.string());
}

TEST_F(PageApiCalls, ScriptedDialogsAnswerInOrderAndCheckTheirKind) {
  const fs::path answers = tmp.folder() / "answers.json";
  // The queue is used from the front, one entry for each dialog. A null answer means the dialog
  // was cancelled, and a message needs no answer at all. The last "save" entry is there for the
  // mismatch below.
  write_file(answers, R"([{"dialog":"open","answer":["/a","/b"]},{"dialog":"open","answer":null},
    {"dialog":"save","answer":"/x/out.zoqapp"},{"dialog":"ask","answer":false},{"dialog":"confirm","answer":true},
    {"dialog":"message"},{"dialog":"save","answer":null}])");
  ScopedEnv on{"QUILLO_AUTOMATION", "1"};
  ScopedEnv script{"QUILLO_TEST_DIALOG_ANSWERS", answers.string()};
  PageApi api(offering_everything(FsScope::Anywhere), context());
  // With `multiple` the answer is an array of paths. Without it, it is one path, or null after a
  // cancel.
  EXPECT_EQ(
      run(api, "dialog.open", {{"multiple", true}, {"filters", {{{"name", "Canvas"}, {"extensions", {"zoqapp"}}}}}})
          .value,
      json::array({"/a", "/b"}));
  EXPECT_EQ(run(api, "dialog.open").value, nullptr);
  EXPECT_EQ(run(api, "dialog.save", {{"defaultPath", "out.zoqapp"}}).value, "/x/out.zoqapp");
  EXPECT_EQ(run(api, "dialog.ask", {{"message", "Sure?"}}).value, false);
  EXPECT_EQ(run(api, "dialog.confirm", {{"message", "Sure?"}}).value, true);
  EXPECT_EQ(run(api, "dialog.message", {{"message", "Done"}}).value, nullptr);
  // The next entry is for a save dialog. Handing its answer to an open dialog would hide a test
  // script that has got out of step, so the call fails.
  const Answer wrong = run(api, "dialog.open");
  EXPECT_NE(wrong.error().find("not for the open dialog"), std::string::npos) << wrong.error();
  // Arguments are checked before the script is looked at: the queue has no answer for an ask
  // either, yet the error is about `message`.
  EXPECT_EQ(run(api, "dialog.ask").error(), "invalid args `message` for command `dialog.ask`: missing required key");
}

TEST_F(PageApiCalls, ShellOpenRecordsAdmittedTargetsInAutomationMode) {
  const fs::path opened = tmp.folder() / "opened.log";
  ScopedEnv on{"QUILLO_AUTOMATION", "1"};
  // In automation mode the targets are written to this file, one on each line, so the test can see
  // what would have been opened.
  ScopedEnv record{"QUILLO_TEST_SHELL_OPEN_LOG", opened.string()};
  PageApi api(offering_everything(FsScope::Anywhere), context());
  for (const char* ok : {"https://example.com/", "mailto:a@example.com", "/home/ann/Documents", "\\\\server\\share"}) {
    EXPECT_TRUE(run(api, "shell.open", {{"target", ok}}).ok) << ok;
  }
  for (const char* refused : {"file:///etc/passwd", "ftp://example.com", "relative/folder"}) {
    EXPECT_EQ(run(api, "shell.open", {{"target", refused}}).error(),
              std::string("shell.open: the target is not allowed by the shell-open pattern: ") + refused);
  }
  // A drive path fits the pattern and is turned down by a later step, hence the different message.
  EXPECT_EQ(run(api, "shell.open", {{"target", "C:\\Users"}}).error(),
            "shell.open: drive paths do not exist on this system: C:\\Users");
  // Only the four admitted targets are there. The network path is recorded as the page wrote it,
  // not in the form handed to the desktop.
  EXPECT_EQ(read_file(opened), "https://example.com/\nmailto:a@example.com\n/home/ann/Documents\n\\\\server\\share\n");
}

TEST_F(PageApiCalls, RefusedCallsNameModuleAndCallAndDoNothing) {
  PageApiConfig config;
  // The wording of a refusal does not follow from this list alone: window, shell and notification
  // have no offered call here and still get "is refused", while process and http get "is not
  // offered to this page".
  config.offered = {"fs.readTextFile", "event.emit"};
  PageApi api(config, context());
  const std::string target = tmp.str("never.txt");
  struct Case {
    std::string command;
    json args;
    std::string error;
  };
  const Case cases[] = {
      {"fs.writeTextFile",
       {{"path", target}, {"contents", "x"}},
       "fs.writeTextFile is not allowed: writeTextFile of the fs module is refused"},
      {"window.setTitle", {{"title", "x"}}, "window.setTitle is not allowed: setTitle of the window module is refused"},
      {"shell.open",
       {{"target", "https://example.com"}},
       "shell.open is not allowed: open of the shell module is refused"},
      {"shell.execute", json::object(), "shell.execute is not allowed: execute of the shell module is refused"},
      {"notification.sendNotification", json::object(),
       "notification.sendNotification is not allowed: sendNotification of the notification module is refused"},
      {"process.exit", json::object(), "process.exit is not allowed: the process module is not offered to this page"},
      {"http.fetch", json::object(), "http.fetch is not allowed: the http module is not offered to this page"},
  };
  for (const Case& c : cases) {
    const Answer a = run(api, c.command, c.args);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error(), c.error);
  }
  // A refusal must come before the work. The first case would otherwise have created this file.
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(PageApiCalls, EventsAppAndArgumentErrors) {
  PageApi api(offering_everything(FsScope::Anywhere), context());
  EXPECT_TRUE(run(api, "event.emit", {{"event", "canvas-saved"}, {"payload", {{"id", "1"}}}}).ok);
  // Stops the test on a wrong count, because the next lines read element 0.
  ASSERT_EQ(app.events().size(), 1u);
  EXPECT_EQ(app.events()[0].event, "canvas-saved");
  EXPECT_EQ(app.events()[0].payload, json({{"id", "1"}}));
  EXPECT_FALSE(run(api, "event.emit", {{"event", ""}}).ok);

  EXPECT_EQ(run(api, "app.getName").value, "ZOQ Apps");
  EXPECT_EQ(run(api, "app.getVersion").value, "0.3.9");
  EXPECT_EQ(run(api, "app.getShellVersion").value, shell::page_api::kShellVersion);
  EXPECT_EQ(run(api, "path.sep").value, "/");
  // Joined as text this is /a/b/../c, and the ".." takes away "b". Unlike the file calls, path
  // arithmetic accepts parent steps.
  EXPECT_EQ(run(api, "path.join", {{"paths", {"/a", "b", "../c"}}}).value, "/a/c");
  EXPECT_EQ(run(api, "notification.isPermissionGranted").value, false);

  // Argument errors name the key, the command and the JSON type that was found, so a mistake in
  // the page can be located from the message alone.
  EXPECT_EQ(run(api, "fs.readTextFile", {{"path", 5}}).error(),
            "invalid args `path` for command `fs.readTextFile`: expected a string, got a number");
  EXPECT_EQ(run(api, "path.join", {{"paths", {"a", 1}}}).error(),
            "invalid args `paths` for command `path.join`: expected an array of strings, found a number");
  EXPECT_EQ(run(api, "fs.exists", json::array()).error(),
            "invalid args for command `fs.exists`: expected an object, got an array");
  // Without a window the window queries say so instead of answering.
  EXPECT_EQ(run(api, "window.title").error(), "window.title: the window is not open");
}

// Guards the table that dispatch and `offering_everything` rely on. Each new entry is covered
// without a change here.
TEST(PageApiTable, EveryCallIsListedOnceWithOneHandler) {
  std::set<std::string> seen;
  for (const auto& entry : shell::page_api::page_api_calls()) {
    const std::string command = entry.command;
    // `insert` reports false in `second` when the name is already there, which is how a duplicate
    // shows.
    EXPECT_TRUE(seen.insert(command).second) << command;
    // The dot parts the module from the call, and the refusal messages name both parts.
    EXPECT_NE(command.find('.'), std::string::npos) << command;
    // Each side is a bool, so `!=` holds when exactly one handler is set. An entry with both or
    // with none fails.
    EXPECT_TRUE((entry.worker != nullptr) != (entry.main != nullptr)) << command;
  }
}

}  // namespace
