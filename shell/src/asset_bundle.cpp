/*
 * Parses a packed blob's index once, then looks up and decompresses an entry afresh on each read.
 * The index holds pointers into the blob, not copies, so the blob must outlive the bundle and its
 * copies. Damage found in the index gives an empty bundle, not a partial one.
 */
#include "shell/asset_bundle.hpp"

#include <brotli/decode.h>

#include <cstring>
#include <vector>

namespace shell {
namespace {

struct Reader {
  const uint8_t* pos;
  const uint8_t* end;
  bool ok = true;

  // Little-endian: bytes 01 02 00 00 give 513. A short read clears `ok` for good, so one check can
  // follow several reads.
  uint64_t uint(int bytes) {
    if (end - pos < bytes) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(pos[i]) << (8 * i);
    pos += bytes;
    return v;
  }
};

}  // namespace

AssetBundle AssetBundle::from_blob(const uint8_t* begin, const uint8_t* end) {
  AssetBundle bundle;
  if (end - begin < 12 || std::memcmp(begin, "QASSETS1", 8) != 0) return bundle;
  Reader r{begin + 8, end};
  const uint64_t count = r.uint(4);
  struct Pending {
    std::string path;
    uint64_t offset, compressed, raw;
  };
  std::vector<Pending> pending;
  for (uint64_t i = 0; i < count && r.ok; ++i) {
    const uint64_t len = r.uint(4);
    if (!r.ok || static_cast<uint64_t>(r.end - r.pos) < len) return {};
    std::string path(reinterpret_cast<const char*>(r.pos), len);
    r.pos += len;
    const uint64_t offset = r.uint(8), compressed = r.uint(8), raw = r.uint(8);
    pending.push_back({std::move(path), offset, compressed, raw});
  }
  if (!r.ok) return {};
  const uint8_t* data = r.pos;
  const auto data_size = static_cast<uint64_t>(end - data);
  for (auto& p : pending) {
    // Offsets count from the end of the index. Comparing with the space left avoids `offset +
    // compressed`, which could wrap around and pass.
    if (p.offset > data_size || p.compressed > data_size - p.offset) return {};
    bundle.index_.emplace(std::move(p.path), Span{data + p.offset, p.compressed, p.raw});
  }
  return bundle;
}

bool AssetBundle::contains(std::string_view path) const { return index_.find(path) != index_.end(); }

std::optional<std::string> AssetBundle::read(std::string_view path) const {
  auto it = index_.find(path);
  if (it == index_.end()) return std::nullopt;
  std::string out(it->second.raw_size, '\0');
  size_t size = out.size();
  // `size` goes in as the capacity and comes back as the bytes written, so an entry shorter than
  // its recorded raw size fails too.
  if (BrotliDecoderDecompress(it->second.compressed_size, it->second.data, &size,
                              reinterpret_cast<uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
      size != out.size()) {
    return std::nullopt;
  }
  return out;
}

}  // namespace shell
