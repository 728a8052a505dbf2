#pragma once
// Text helpers for answers that must be valid JSON strings: UTF-8 checks, lossy decoding of
// file names (Linux names are bytes), and base64 for file contents.
#include <optional>
#include <string>
#include <string_view>

namespace shell::page_api {

bool is_valid_utf8(std::string_view text);
// Invalid byte sequences become U+FFFD, so a file name always reaches the page as text.
std::string utf8_lossy(std::string_view bytes);

std::string base64_encode(std::string_view bytes);
// nullopt when `text` is not canonical padded base64 (whitespace is not skipped).
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace shell::page_api
