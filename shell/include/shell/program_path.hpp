#pragma once
// Where the running program's executable is: its resource folder and its manifest lie beside it.
#include <string>
#include <system_error>

namespace shell {

// The executable as the kernel names it (/proc/self/exe, links resolved); empty with `ec` set
// when that cannot be read.
std::string own_executable_path(std::error_code& ec);

}  // namespace shell
