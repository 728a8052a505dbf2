// Reading /proc/<pid>/stat and statm: names with spaces and parentheses, and this very process.
#include "shell/proc_stat.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

namespace {

// The name may itself contain ")", so it ends at the last one in the line: "9 (a) b) (c) Z 8 3 3"
// gives "a) b) (c". A line with a missing group, a pid that is no number or no parentheses is
// rejected.
TEST(ProcStat, ParsesNamesThatHoldSpacesAndParentheses) {
  struct Case {
    const char* text;
    bool parses;
    pid_t pid = 0, ppid = 0, group = 0;
    const char* comm = "";
  } cases[] = {
      {"42 (quillo) S 1 42 42 0 -1 4194560", true, 42, 1, 42, "quillo"},
      {"7 (Web Content) R 42 7 7", true, 7, 42, 7, "Web Content"},
      {"9 (a) b) (c) Z 8 3 3", true, 9, 8, 3, "a) b) (c"},
      {"10 () S 2 10", true, 10, 2, 10, ""},
      {"11 (x) S 2", false},
      {"x (y) S 1 2", false},
      {"12 y S 1 2", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const auto st = shell::parse_proc_stat(c.text);
    ASSERT_EQ(st.has_value(), c.parses) << c.text;
    if (!st) continue;
    EXPECT_EQ(st->pid, c.pid) << c.text;
    EXPECT_EQ(st->ppid, c.ppid) << c.text;
    EXPECT_EQ(st->group, c.group) << c.text;
    EXPECT_EQ(st->comm, c.comm) << c.text;
  }
}

// The result is the second field less the third: 300 - 100 = 200. When shared exceeds resident, as
// in 2 and 4, it is 0, since an unsigned difference would wrap to a huge number.
TEST(ProcStat, PrivatePagesAreResidentLessShared) {
  struct Case {
    const char* text;
    bool parses;
    unsigned long long pages = 0;
  } cases[] = {
      {"1000 300 100 10 0 200 0\n", true, 200},
      {"5 3 3 1 0 2 0", true, 0},
      {"5 2 4 1 0 2 0", true, 0},
      {"1000 300", false},
      {"1000 300 1x0 10", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const auto pages = shell::parse_statm_private_pages(c.text);
    ASSERT_EQ(pages.has_value(), c.parses) << c.text;
    if (pages) {
      EXPECT_EQ(*pages, c.pages) << c.text;
    }
  }
}

// Compares the parsed fields with what the kernel tells this process directly, which would expose
// fields read from the wrong position.
TEST(ProcStat, ListsThisProcess) {
  const auto all = shell::list_processes();
  const auto self = std::find_if(all.begin(), all.end(), [](const shell::ProcStat& p) { return p.pid == ::getpid(); });
  ASSERT_NE(self, all.end());
  EXPECT_EQ(self->ppid, ::getppid());
  EXPECT_EQ(self->group, ::getpgrp());
  const auto bytes = shell::private_resident_bytes(::getpid());
  ASSERT_TRUE(bytes.has_value());
  EXPECT_GT(*bytes, 0u);
}

}  // namespace
