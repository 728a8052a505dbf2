#pragma once
// Text helpers for answers: base64 for file contents (UTF-8 checks are shell/utf8.hpp).
#include <optional>
#include <string>
#include <string_view>

#include "shell/utf8.hpp"

namespace shell::page_api {

std::string base64_encode(std::string_view bytes);
// nullopt when `text` is not canonical padded base64 (whitespace is not skipped).
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace shell::page_api
