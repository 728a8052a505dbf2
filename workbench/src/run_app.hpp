#pragma once

namespace quillo {

// The workbench's entry: file types, command line, shell with single-instance hand-over,
// build commands and window "main". Returns the process exit status.
int run_app(int argc, char** argv);

}  // namespace quillo
