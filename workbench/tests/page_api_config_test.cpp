// The workbench's page-API allowlist against the shell's table of calls.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "page_api/calls.hpp"
#include "page_api_config.hpp"

namespace {

// Everything but notifications and the calls that change a window.
bool workbench_offers(const std::string& command) {
  // The module is the part before the first dot: "window.setTitle" gives "window". A name without
  // a dot is taken whole.
  const std::string module = command.substr(0, command.find('.'));
  if (module == "notification") return false;
  if (command == "window.setTitle") return false;
  return module == "fs" || module == "path" || module == "dialog" || module == "event" || module == "shell" ||
         module == "app" || module == "window" || module == "clipboard";
}

TEST(WorkbenchPageApi, AllowlistIsTheWorkbenchTable) {
  const shell::PageApiConfig config = quillo::workbench_page_api();
  // The set drops duplicates, so a size that differs from the list's shows that a call is listed
  // twice.
  const std::set<std::string> offered(config.offered.begin(), config.offered.end());
  EXPECT_EQ(offered.size(), config.offered.size()) << "a call is listed twice";
  // Checked in both directions: every offered call must exist in the shell's table, and every call
  // in that table must be offered exactly when workbench_offers says so. A new call in the shell
  // therefore needs a decision here.
  for (const std::string& command : offered) EXPECT_NE(shell::page_api::find_call(command), nullptr) << command;
  for (const auto& entry : shell::page_api::page_api_calls()) {
    EXPECT_EQ(offered.count(entry.command) == 1, workbench_offers(entry.command)) << entry.command;
  }
  EXPECT_EQ(config.fs_scope, shell::FsScope::Anywhere);
}

TEST(WorkbenchPageApi, ShellOpenPatternIsTheDocumentedOne) {
  const shell::PageApiConfig config = quillo::workbench_page_api();
  EXPECT_EQ(config.shell_open_pattern, R"(^([a-zA-Z]:[\\/]|[\\/]|https?://|mailto:|tel:).*)");
  // regex_match has to cover the whole string, which the closing .* allows. "\\\\server\\share"
  // passes through its leading backslash, while "folder/sub" has neither a drive, a leading slash
  // nor a listed scheme.
  const std::regex pattern(config.shell_open_pattern);
  for (const char* ok : {"https://x.org", "mailto:a@b.c", "tel:1", "C:\\x", "\\\\server\\share", "/home"}) {
    EXPECT_TRUE(std::regex_match(ok, pattern)) << ok;
  }
  for (const char* refused : {"file:///etc", "ftp://x.org", "folder/sub"})
    EXPECT_FALSE(std::regex_match(refused, pattern)) << refused;
}

}  // namespace
