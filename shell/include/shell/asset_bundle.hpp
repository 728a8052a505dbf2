#pragma once
// Read-only view of a packed asset blob (see buildtools/asset_pack): URL path -> Brotli bytes,
// decompressed on request.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

class AssetBundle {
 public:
  AssetBundle() = default;
  // Parses the blob's index; a malformed blob yields an empty bundle.
  static AssetBundle from_blob(const uint8_t* begin, const uint8_t* end);

  bool contains(std::string_view path) const;
  // Decompressed bytes of `path` ("/index.html"), or nullopt.
  std::optional<std::string> read(std::string_view path) const;
  std::size_t size() const { return index_.size(); }

 private:
  struct Span {
    const uint8_t* data;
    std::size_t compressed_size;
    std::size_t raw_size;
  };
  std::map<std::string, Span, std::less<>> index_;
};

}  // namespace shell
