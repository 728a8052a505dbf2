// The file-system scope: ".." steps, link resolution, the home-folder prefix, chosen folders.
#include <gtest/gtest.h>

#include "page_api/fs_scope.hpp"
#include "test_support.hpp"

namespace {

using namespace shell::page_api;
using page_api_test::TempDir;
namespace fs = std::filesystem;

// A step counts only when a whole component equals "..": "/a/..b" and "/a/b.." merely contain the
// two dots, and "..." is an ordinary name.
TEST(FsScope, ParentStepIsAnyComponentOfTwoDots) {
  struct Case {
    const char* path;
    bool has_step;
  };
  const Case cases[] =
      {
          {"/a/../b", true}, {"..", true},      {"../x", true},      {"/a/..", true},
          {"/a/..b", false}, {"/a/b..", false}, {"/a/.../b", false}, {"a/./b", false},
          {"/a/b", false},   {"..\\x", false},  // a backslash is part of a Linux file name
      };
  for (const Case& c : cases) EXPECT_EQ(has_parent_step(c.path), c.has_step) << c.path;
}

// A plain string prefix test would let "/home/userX" pass for the root "/home/user"; the match has
// to end at a component boundary. A trailing slash on the root must make no difference.
TEST(FsScope, WithinComparesWholeComponents) {
  struct Case {
    const char* path;
    const char* root;
    bool within;
  };
  const Case cases[] = {
      {"/home/user", "/home/user", true},   {"/home/user/a/b", "/home/user", true},
      {"/home/userX", "/home/user", false}, {"/home/userX/a", "/home/user", false},
      {"/home", "/home/user", false},       {"/home/user/a", "/home/user/", true},
      {"/etc/passwd", "/home/user", false}, {"/anything", "/", true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_within(c.path, c.root), c.within) << c.path << " in " << c.root;
}

TEST(FsScope, ResolveLinksFollowsEveryLinkIncludingDanglingOnes) {
  TempDir t;
  const fs::path home = t.folder() / "home";
  const fs::path outside = t.folder() / "outside";
  fs::create_directories(home / "real");
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, home / "escape");
  // The target is never created, so the link dangles. Its target still has to be reported, because
  // creating a file through the link would land outside home.
  fs::create_symlink(outside / "not-yet", home / "dangling");
  fs::create_directory_symlink("real", home / "relative");
  // The two links point at each other and have no final target, so the expected result is nullopt
  // rather than a path or an endless walk.
  fs::create_symlink(home / "loop1", home / "loop2");
  fs::create_symlink(home / "loop2", home / "loop1");

  EXPECT_EQ(resolve_links(home / "escape" / "file.txt"), outside / "file.txt");
  EXPECT_EQ(resolve_links(home / "dangling"), outside / "not-yet");
  EXPECT_EQ(resolve_links(home / "relative" / "x"), home / "real" / "x");
  // Missing components are no error; they are kept as written, which lets a path be judged before
  // it is created.
  EXPECT_EQ(resolve_links(home / "missing" / "deeper"), home / "missing" / "deeper");
  EXPECT_EQ(resolve_links(home / "loop1"), std::nullopt);
}

TEST(FsScope, HomeScopeRefusesEscapesAndAdmitsChosenFoldersDirectEntriesOnly) {
  TempDir t;
  const fs::path home = t.folder() / "user";
  const fs::path twin = t.folder() / "userX";
  const fs::path chosen = t.folder() / "shared";
  fs::create_directories(home);
  fs::create_directories(twin);
  fs::create_directories(chosen / "sub");
  // "up" leads to the parent of home, so home/up/userX/a resolves to twin/a and home/up/user/a to
  // home/a.
  fs::create_directory_symlink(t.folder(), home / "up");

  FsScopeState scope(shell::FsScope::HomeAndChosenFolders, home.string());
  // The scope is asked about the resolved path, not the one written. Dereferencing needs a path
  // without a link loop, which holds for the paths used here.
  const auto allows = [&](const fs::path& p) { return scope.allows(*resolve_links(p)); };
  EXPECT_TRUE(allows(home));
  EXPECT_TRUE(allows(home / "a" / "b.txt"));
  EXPECT_FALSE(allows(twin / "a"));
  EXPECT_FALSE(allows(home / "up" / "userX" / "a"));  // a link out of the home folder
  EXPECT_TRUE(allows(home / "up" / "user" / "a"));    // ... and back in again
  EXPECT_FALSE(allows(chosen));

  // Admitting a folder covers the folder and its direct entries, existing or not. "sub/deeper.txt"
  // is two levels down and stays refused, as does the parent.
  scope.admit_folder(chosen);
  EXPECT_TRUE(allows(chosen));
  EXPECT_TRUE(allows(chosen / "sub"));
  EXPECT_TRUE(allows(chosen / "new.txt"));
  EXPECT_FALSE(allows(chosen / "sub" / "deeper.txt"));
  EXPECT_FALSE(allows(t.folder()));

  scope.admit_file(twin / "one.txt");
  EXPECT_TRUE(allows(twin / "one.txt"));
  EXPECT_FALSE(allows(twin / "two.txt"));

  FsScopeState anywhere(shell::FsScope::Anywhere, home.string());
  EXPECT_TRUE(anywhere.allows("/etc/passwd"));

  // With an empty home no path may count as inside it; an empty prefix would otherwise match
  // everything.
  FsScopeState homeless(shell::FsScope::HomeAndChosenFolders, "");
  EXPECT_FALSE(homeless.allows(home));
}

}  // namespace
