#pragma once
// Pieces of `quillo://<host>/<path>` URLs, without a URL library: the shell only ever parses its
// own scheme, and every malformed input must map to a plain "no" rather than an exception.
#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct QuilloUrl {
  std::string host;
  // Still percent-encoded; query and fragment removed. Starts with "/" or is empty.
  std::string path;
};

// Splits "quillo://host/path?query#fragment". nullopt for another scheme.
std::optional<QuilloUrl> split_quillo_url(std::string_view url);

// Decodes %XX escapes. nullopt for a broken escape or a decoded NUL byte, neither of which
// names any file.
std::optional<std::string> percent_decode(std::string_view text);

// Encodes every byte except RFC 3986 unreserved characters (as JavaScript's
// encodeURIComponent does for ASCII).
std::string percent_encode_component(std::string_view text);

}  // namespace shell
