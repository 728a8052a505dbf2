#pragma once
// The one temporary folder of the native tests: a fresh private folder under the system's
// temporary folder (its real path, links resolved), removed with its contents afterwards.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data())) {
      std::error_code ec;
      const auto real = std::filesystem::canonical(pattern, ec);
      path_ = ec ? pattern : real.string();
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }

  const std::string& path() const { return path_; }
  // The same as a path, for building paths with `/`.
  std::filesystem::path folder() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The folder itself, or `rel` inside it.
  std::string str(const std::string& rel = "") const { return rel.empty() ? path_ : *this / rel; }

  // Writes `content` to `name` (parents created); `executable` makes it a program.
  std::string write(const std::string& name, const std::string& content, bool executable = false) const {
    const std::string p = *this / name;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << content;
    if (executable) ::chmod(p.c_str(), 0755);
    return p;
  }
  // A /bin/sh script.
  std::string script(const std::string& name, const std::string& body) const {
    return write(name, "#!/bin/sh\n" + body + "\n", true);
  }

 private:
  std::string path_;
};

}  // namespace testing_support
