#pragma once
#include <string>

namespace quillo {

// Registers the canvas file types for the program at `exe_path`. Never throws; returns false
// when any step failed (the caller ignores it).
bool register_file_associations(const std::string& exe_path);

}  // namespace quillo
