#pragma once
// The page API's known folders for native code that must agree with the page about a place
// (the build commands check the paths staging wrote below "appCache").
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The folder the page reaches as `baseDir: name` ("appCache", "resource", ...), from the
// environment as it is now; nullopt when it cannot be determined.
std::optional<std::string> known_folder_path(std::string_view name, const std::string& identifier,
                                             const std::string& resource_dir);

}  // namespace shell
