#pragma once
// Leaving members out of a JSON object's text without parsing its values: a folder of canvas
// files is megabytes of strings, of which a list needs a few short fields.
#include <string>
#include <string_view>
#include <vector>

namespace shell::page_api {

// `text` without the top-level members named in `keys`, the other members' text as it was
// but for the white space that only lays it out (a list of pretty-printed files carries a
// fifth less, and the page parses less). Text that names none of `keys` comes back unchanged.
// Text that is not a JSON object (as far as a scan of its top level can tell), or that names
// a member with an escaped key, comes back unchanged: the page's own parser judges it.
std::string without_members(std::string_view text, const std::vector<std::string>& keys);

}  // namespace shell::page_api
