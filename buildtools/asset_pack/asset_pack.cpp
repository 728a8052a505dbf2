// Packs a folder into one blob of Brotli-compressed files, keyed by URL path ("/index.html").
// Layout (little endian): "QASSETS1", u32 count, then per entry u32 path length, path bytes,
// u64 offset, u64 compressed size, u64 raw size; then the compressed bytes. Offsets are from
// the start of the data section. The reader is shell/src/asset_bundle.cpp.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string path;
  std::string compressed;
  uint64_t raw_size = 0;
};

void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put_u64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

std::string compress(const std::string& raw) {
  size_t size = BrotliEncoderMaxCompressedSize(raw.size());
  if (size == 0) size = raw.size() + 1024;
  std::string out(size, '\0');
  // Quality 9 keeps a full build fast; 11 gains a few percent for several times the time.
  if (!BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                             reinterpret_cast<const uint8_t*>(raw.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: asset_pack <folder> <output>\n";
    return 2;
  }
  const fs::path root = argv[1];
  std::vector<Entry> entries;
  try {
    if (fs::exists(root)) {
      for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file()) continue;
        std::ifstream in(item.path(), std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Entry entry;
        entry.path = "/" + fs::relative(item.path(), root).generic_string();
        entry.raw_size = raw.size();
        entry.compressed = compress(raw);
        entries.push_back(std::move(entry));
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "asset_pack: " << e.what() << "\n";
    return 1;
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });

  std::string header = "QASSETS1";
  put_u32(header, static_cast<uint32_t>(entries.size()));
  uint64_t offset = 0;
  for (const auto& e : entries) {
    put_u32(header, static_cast<uint32_t>(e.path.size()));
    header += e.path;
    put_u64(header, offset);
    put_u64(header, e.compressed.size());
    put_u64(header, e.raw_size);
    offset += e.compressed.size();
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << header;
  for (const auto& e : entries) out << e.compressed;
  if (!out) {
    std::cerr << "asset_pack: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
