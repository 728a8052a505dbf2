#pragma once
// Builds asset blobs in the layout buildtools/asset_pack writes, for tests.
#include <brotli/encode.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shell/asset_bundle.hpp"

namespace test_blob {

inline void put(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

inline std::string compress(const std::string& raw) {
  size_t size = BrotliEncoderMaxCompressedSize(raw.size()) + 16;
  std::string out(size, '\0');
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                        reinterpret_cast<const uint8_t*>(raw.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

inline std::string blob(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string header = "QASSETS1", data;
  put(header, files.size(), 4);
  for (const auto& [path, raw] : files) {
    const std::string c = compress(raw);
    put(header, path.size(), 4);
    header += path;
    put(header, data.size(), 8);
    put(header, c.size(), 8);
    put(header, raw.size(), 8);
    data += c;
  }
  return header + data;
}

// The bundle views the blob's bytes: keep the blob alive as long as the bundle.
inline shell::AssetBundle bundle_of(const std::string& b) {
  const auto* p = reinterpret_cast<const uint8_t*>(b.data());
  return shell::AssetBundle::from_blob(p, p + b.size());
}

}  // namespace test_blob
