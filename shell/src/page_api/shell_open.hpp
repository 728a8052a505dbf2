#pragma once
// What `shell.open` hands to the system's default handler. The pattern check is on the whole
// target; the Windows path forms it admits are mapped to what they mean here.
#include <regex>
#include <string>
#include <variant>

namespace shell::page_api {

// The shell-open pattern both programs are configured with.
inline constexpr const char* kShellOpenPattern = R"(^([a-zA-Z]:[\\/]|[\\/]|https?://|mailto:|tel:).*)";

// nullopt-like: an empty pattern admits nothing.
bool shell_open_matches(const std::regex* pattern, const std::string& target);

struct OpenUri {
  std::string uri;  // given to the default handler as it is
};
struct OpenPath {
  std::string path;  // a local absolute path, turned into a file URI
};
struct OpenRefusal {
  std::string reason;
};
using OpenPlan = std::variant<OpenUri, OpenPath, OpenRefusal>;

// `target` already matched the pattern.
OpenPlan plan_shell_open(const std::string& target);

}  // namespace shell::page_api
