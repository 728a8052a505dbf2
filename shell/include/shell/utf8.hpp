#pragma once
// UTF-8 checks for text that must reach the page as JSON strings: file names, program output,
// command-line arguments and manifest files are bytes on Linux.
#include <string>
#include <string_view>

namespace shell {

// Well-formed UTF-8: no overlong forms, surrogates or values above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// `text` with every ill-formed sequence replaced by U+FFFD, one per maximal subpart as the
// Unicode standard's replacement practice counts it; valid text comes back unchanged.
std::string to_valid_utf8(std::string_view text);

}  // namespace shell
