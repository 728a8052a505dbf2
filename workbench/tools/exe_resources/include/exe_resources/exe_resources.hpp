#pragma once
// Resources of an executable as `tools/rcedit.exe` stores them on Linux: the icon and the
// version strings, in a record appended after the ELF image (the loader ignores what follows
// the image, so the program still runs). A packaged app reads its own with
// read_exe_resources("/proc/self/exe").
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exe_resources {

struct ExeResources {
  std::string icon;                                                  // the ICO file's bytes; empty when none was set
  std::vector<std::pair<std::string, std::string>> version_strings;  // in the order first set
  std::string file_version;
  std::string product_version;

  // Replaces the value of `key` or adds it.
  void set_version_string(std::string key, std::string value);
  std::optional<std::string> version_string(std::string_view key) const;
  bool empty() const;
};

// The record with its footer, ready to append.
std::string encode_trailer(const ExeResources& resources);

struct SplitFile {
  std::size_t image_size;  // bytes before the record (the whole file when there is none)
  std::optional<ExeResources> resources;
};
// Finds the record at the end of a file's bytes; a damaged or absent one reads as none.
SplitFile split_trailer(std::string_view file_bytes);

// The resources stored in the file at `path` (empty ones when it has none), or an error text.
struct ReadResult {
  std::optional<ExeResources> resources;
  std::string error;
};
ReadResult read_exe_resources(const std::string& path);

// Replaces the file's record with `resources` in place (the image before it is left untouched,
// so the cost is the record's size); "" or an error text.
std::string write_exe_resources(const std::string& path, const ExeResources& resources);

// Whether `bytes` starts like an ICO file (reserved 0, type 1, at least one image, directory
// complete).
bool looks_like_ico(std::string_view bytes);

// The PNG image of an ICO file whose largest entry is PNG-encoded (what pngToIco writes), for a
// window icon; nullopt otherwise.
std::optional<std::string> png_from_ico(std::string_view ico);

}  // namespace exe_resources
