#pragma once
// Claims the file a download is stored in: the first free name of "Name.png", "Name (2).png",
// ... in a folder, created empty and exclusively, so two downloads at once never share a file
// and no existing file is overwritten.
#include <string>
#include <string_view>

namespace shell {

struct ClaimedFile {
  std::string path;
  // Empty when claimed; else what could not be made and the system's reason.
  std::string error;
  bool ok() const { return error.empty(); }
};

// Creates `folder` (and its parents) when missing, then the first free numbered form of `name`
// in it (download_policy.hpp).
ClaimedFile claim_download_file(const std::string& folder, std::string_view name);

}  // namespace shell
