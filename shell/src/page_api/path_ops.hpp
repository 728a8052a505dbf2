#pragma once
// POSIX path arithmetic for the page's path module, on strings only (no file-system access),
// with the semantics page code knows from Node's `path.posix`.
#include <string>
#include <string_view>
#include <vector>

namespace shell::page_api {

std::string path_normalize(std::string_view path);
std::string path_join(const std::vector<std::string>& parts);
// Right to left until an absolute path is formed; `cwd` completes a relative result.
std::string path_resolve(const std::vector<std::string>& parts, std::string_view cwd);
std::string path_dirname(std::string_view path);
std::string path_basename(std::string_view path, std::string_view ext = {});
std::string path_extname(std::string_view path);
bool path_is_absolute(std::string_view path);

}  // namespace shell::page_api
