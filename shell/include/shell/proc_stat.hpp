#pragma once
// The processes of the system as /proc/<pid>/stat describes them.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct ProcStat {
  pid_t pid = 0;
  std::string comm;  // the program name the kernel keeps (at most 15 bytes)
  pid_t ppid = 0;
  pid_t group = 0;
};

// "pid (comm) state ppid pgrp ..."; the name may hold spaces and parentheses, so it ends at the
// last ")". nullopt when the text has not that form.
std::optional<ProcStat> parse_proc_stat(std::string_view text);

// Every process /proc lists now; one that ends while it is read is left out.
std::vector<ProcStat> list_processes();

}  // namespace shell
