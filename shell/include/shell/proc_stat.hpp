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

// This process's children whose name (as the kernel keeps it, at most 15 bytes) starts with
// `prefix`.
std::vector<pid_t> child_processes_named(std::string_view prefix);

// The pages of memory a process holds in RAM for itself, from /proc/<pid>/statm ("size resident
// shared ..."): resident minus shared. nullopt when the text has not that form.
std::optional<unsigned long long> parse_statm_private_pages(std::string_view text);

// The bytes `pid` holds in RAM for itself; nullopt when it cannot be read (it has ended). Cheap
// whatever the process's size: the kernel keeps these counts as it goes.
std::optional<unsigned long long> private_resident_bytes(pid_t pid);

}  // namespace shell
