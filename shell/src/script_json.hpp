#pragma once
// JSON text for scripts the shell runs in the page. Answers can be large (a whole folder of
// canvas files is megabytes of strings) and are written on the main thread, so strings are
// copied in runs instead of character by character.
#include <string>
#include <string_view>

#include "shell/json.hpp"

namespace shell {

// Appends `value` as compact JSON, the text `json::dump` gives (invalid UTF-8 becomes U+FFFD).
void append_script_json(std::string& out, const json& value);

// About the length of the text `append_script_json` writes for `value` (at least that for
// valid UTF-8 and numbers of up to 32 characters): what a caller reserves first.
size_t script_json_size(const json& value);

// Appends `text` as a single-quoted script string literal. Meant for JSON text, which has no
// raw line breaks or control characters: only backslashes and single quotes are escaped.
void append_single_quoted(std::string& out, std::string_view text);

}  // namespace shell
