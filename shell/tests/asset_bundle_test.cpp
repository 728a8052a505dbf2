#include "shell/asset_bundle.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

void put(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::string compress(const std::string& raw) {
  size_t size = BrotliEncoderMaxCompressedSize(raw.size()) + 16;
  std::string out(size, '\0');
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                        reinterpret_cast<const uint8_t*>(raw.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// The same layout buildtools/asset_pack writes.
std::string blob(const std::vector<std::pair<std::string, std::string>>& files) {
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

shell::AssetBundle bundle_of(const std::string& b) {
  const auto* p = reinterpret_cast<const uint8_t*>(b.data());
  return shell::AssetBundle::from_blob(p, p + b.size());
}

TEST(AssetBundle, ReadsBackEveryFile) {
  const std::string b = blob({{"/index.html", "<!doctype html>"}, {"/empty.txt", ""}});
  const auto bundle = bundle_of(b);
  EXPECT_EQ(bundle.size(), 2u);
  EXPECT_EQ(bundle.read("/index.html"), "<!doctype html>");
  EXPECT_EQ(bundle.read("/empty.txt"), "");
  EXPECT_FALSE(bundle.read("/missing").has_value());
}

TEST(AssetBundle, MalformedBlobsAreEmpty) {
  const std::string good = blob({{"/a", "abc"}});
  for (const std::string& bad : {std::string(), std::string("QASSETS0") + good.substr(8),
                                 good.substr(0, 20), good.substr(0, good.size() - 1)}) {
    EXPECT_EQ(bundle_of(bad).size(), 0u) << bad.size();
  }
}

}  // namespace
