/*
 * Covers the path of a download from its address to a file on disk: whether the source may start
 * one, which plain file name the suggestion is reduced to, how a number is added when that name is
 * taken, and how a file is claimed in the target folder. The first three are checked as tables of
 * inputs and results. The claim tests work on real files in a temporary folder.
 */
#include "download_policy.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "download_file.hpp"
#include "temp_dir.hpp"

namespace {

TEST(DownloadSourceAllowed, OnlyWhatThePageItselfStarted) {
  using shell::DownloadSources;
  const struct Case {
    const char* uri;
    bool page_only;      // a page framing canvases of another origin
    bool page_and_data;  // a page running its canvas itself
  } cases[] = {
      {"blob:quillo://app/5b1f7c1e-8f7a-4d43-9d0c-1a2b3c4d5e6f", true, true},
      {"blob:quillo://canvas/5b1f7c1e-8f7a-4d43-9d0c-1a2b3c4d5e6f", false, false},  // a canvas frame's own object
      {"data:image/png;base64,iVBORw0KGgo=", false, true},                          // no origin to tell who made it
      {"quillo://app/index.html", false, false},
      {"quillo://canvas/canvas-runtime/index.html", false, false},
      {"https://example.com/file.png", false, false},
      {"blob:https://example.com/5b1f7c1e", false, false},
      {"blob:quillo://application/x", false, false},
      {"blob:", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::download_source_allowed(c.uri, DownloadSources::PageObjectUrls), c.page_only) << c.uri;
    EXPECT_EQ(shell::download_source_allowed(c.uri, DownloadSources::PageObjectAndDataUrls), c.page_and_data) << c.uri;
  }
}

TEST(DownloadFileName, KeepsAPlainNameOnly) {
  // With `.png` this makes 304 bytes; the result keeps the extension and cuts the stem to 196,
  // which gives 200 in total.
  const std::string long_stem(300, 'a');
  // 199 bytes plus two characters of two bytes each. The first one would end at byte 201, past the
  // limit of 200, so it is dropped whole and 199 bytes remain.
  const std::string long_accented = std::string(199, 'a') + "\xC3\xA9\xC3\xA9";  // é at the limit
  const struct Case {
    std::string suggested;
    std::string name;
  } cases[] = {
      {"Sales.dashboard.png", "Sales.dashboard.png"},
      {"Café ✓.pdf", "Café ✓.pdf"},
      {"../../.bashrc", "bashrc"},  // path and hidden-file tricks
      {"/etc/passwd", "passwd"},
      {"dir\\evil.png", "evil.png"},
      {"..", "download"},
      {"...png", "png"},
      {"", "download"},
      {"  spaced name.png  ", "spaced name.png"},
      {"a\nb\x01\x7F.png", "ab.png"},  // control characters
      {"bad\xFF.png", "bad\xEF\xBF\xBD.png"},
      {long_stem + ".png", std::string(196, 'a') + ".png"},
      {long_accented, std::string(199, 'a')},  // never cut inside a character
  };
  for (const auto& c : cases) EXPECT_EQ(shell::download_file_name(c.suggested), c.name) << c.suggested;
}

// Number 1 leaves the name as it is. The number goes before the last dot only, so `archive.tar.gz`
// becomes `archive.tar (2).gz`, and a very long suffix is not taken for an extension, so there the
// number goes at the end.
TEST(NumberedFileName, PutsTheNumberBeforeTheExtension) {
  const struct Case {
    const char* name;
    unsigned n;
    const char* numbered;
  } cases[] = {
      {"Name.png", 1, "Name.png"},
      {"Name.png", 2, "Name (2).png"},
      {"Name.png", 13, "Name (13).png"},
      {"Name", 2, "Name (2)"},
      {"archive.tar.gz", 2, "archive.tar (2).gz"},
      {"notes.averyveryverylongsuffix", 2, "notes.averyveryverylongsuffix (2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::numbered_file_name(c.name, c.n), c.numbered) << c.name << " " << c.n;
}

TEST(ClaimDownloadFile, TakesTheFirstFreeNameAndNeverAnExistingFile) {
  testing_support::TempDir dir;
  dir.write("Downloads/Name.png", "kept");
  dir.write("Downloads/Name (2).png", "kept too");
  // Nothing here writes to the returned paths, so each claim must itself occupy its name for the
  // next call to move on. A name handed out twice would leave fewer than three entries in the set.
  std::set<std::string> claimed;
  for (int i = 0; i < 3; ++i) {
    const auto file = shell::claim_download_file(dir / "Downloads", "Name.png");
    ASSERT_TRUE(file.ok()) << file.error;
    claimed.insert(std::filesystem::path(file.path).filename().string());
  }
  EXPECT_EQ(claimed, (std::set<std::string>{"Name (3).png", "Name (4).png", "Name (5).png"}));
  // Four bytes is the length of `kept`: the existing file was neither truncated nor replaced.
  EXPECT_EQ(std::filesystem::file_size(dir / "Downloads/Name.png"), 4u);
}

TEST(ClaimDownloadFile, CreatesAMissingFolderAndReportsOneThatCannotBe) {
  testing_support::TempDir dir;
  const auto made = shell::claim_download_file(dir / "new/Downloads", "a.png");
  ASSERT_TRUE(made.ok()) << made.error;
  EXPECT_EQ(made.path, dir / "new/Downloads/a.png");

  // A regular file where a parent folder is needed makes creation fail with `Not a directory`.
  dir.write("file", "");
  const auto refused = shell::claim_download_file(dir / "file/Downloads", "a.png");
  EXPECT_EQ(refused.error, "the folder " + (dir / "file/Downloads") + " cannot be made: Not a directory");
  EXPECT_TRUE(refused.path.empty());
}

}  // namespace
