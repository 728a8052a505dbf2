/*
 * Stores an icon, version strings and version numbers in a record appended to a program file, and
 * reads them back. The file is laid out as image, record, footer; the fixed-size footer at the
 * very end leads back to the record's start. Encoding and decoding work on strings, while reading
 * and writing a file first locate the record through its footer, so the image itself is not
 * loaded. A record that fails a check is treated as absent, and its bytes then count as image. Two
 * helpers at the end check an ICO and extract its PNG.
 */
#include "exe_resources/exe_resources.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace exe_resources {

namespace {

// Footer: record length (u64 LE), CRC-32 of the record (u32 LE), format (u32 LE), magic.
constexpr std::string_view kMagic = "QXRSRC01";
// The fields start at offsets 0 (length), 8 (checksum), 12 (format) and 16 (magic), 24 bytes in
// all. Both readers below rely on these offsets.
constexpr std::size_t kFooterSize = 8 + 4 + 4 + 8;
constexpr uint32_t kFormat = 1;

constexpr std::string_view kIconKey = "icon";
constexpr std::string_view kFileVersionKey = "file-version";
constexpr std::string_view kProductVersionKey = "product-version";
constexpr std::string_view kStringPrefix = "string:";

// The common reflected CRC-32 with polynomial 0xedb88320. The table of 256 entries is built once,
// on the first call.
uint32_t crc32(std::string_view data) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffu;
  for (unsigned char b : data) c = table[(c ^ b) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

void put_le(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// Each byte passes through unsigned char first, because a signed char of 0x80 or more would spread
// ones into the higher bytes. The caller makes sure that at + bytes lies within `in`.
uint64_t get_le(std::string_view in, std::size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

// Key and value each follow a 4-byte length, so a value may hold any bytes, NULs included.
void put_entry(std::string& out, std::string_view key, std::string_view value) {
  put_le(out, key.size(), 4);
  out.append(key);
  put_le(out, value.size(), 4);
  out.append(value);
}

// Reads key and value pairs until the record is used up. Unknown keys are skipped; a length that
// runs past the end makes the whole record invalid.
std::optional<ExeResources> decode_record(std::string_view record) {
  ExeResources res;
  std::size_t at = 0;
  const auto take = [&](std::string_view& out) {
    // `at` stays at or below the size, so the subtraction can't wrap, whereas at + len is not used
    // in the check at all.
    if (record.size() - at < 4) return false;
    const auto len = get_le(record, at, 4);
    at += 4;
    if (record.size() - at < len) return false;
    out = record.substr(at, len);
    at += len;
    return true;
  };
  while (at < record.size()) {
    std::string_view key, value;
    if (!take(key) || !take(value)) return std::nullopt;
    if (key == kIconKey)
      res.icon = value;
    else if (key == kFileVersionKey)
      res.file_version = value;
    else if (key == kProductVersionKey)
      res.product_version = value;
    else if (key.substr(0, kStringPrefix.size()) == kStringPrefix)
      res.set_version_string(std::string(key.substr(kStringPrefix.size())), std::string(value));
  }
  return res;
}

// Reads exactly `count` bytes or fails. pread may return fewer than asked, hence the loop, and 0
// means that the file ended early.
std::string read_tail(int fd, off_t from, std::size_t count, bool* ok) {
  std::string out(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, out.data() + done, count - done, from + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *ok = false;
      return {};
    }
    done += static_cast<std::size_t>(n);
  }
  *ok = true;
  return out;
}

uint16_t le16(std::string_view b, std::size_t at) { return static_cast<uint16_t>(get_le(b, at, 2)); }

}  // namespace

// Replaces the value in place when the key exists, so set keys stay unique and keep their
// position, and with it the order of the encoded record.
void ExeResources::set_version_string(std::string key, std::string value) {
  for (auto& [k, v] : version_strings)
    if (k == key) {
      v = std::move(value);
      return;
    }
  version_strings.emplace_back(std::move(key), std::move(value));
}

std::optional<std::string> ExeResources::version_string(std::string_view key) const {
  for (const auto& [k, v] : version_strings)
    if (k == key) return v;
  return std::nullopt;
}

bool ExeResources::empty() const {
  return icon.empty() && version_strings.empty() && file_version.empty() && product_version.empty();
}

// Empty fields are left out. ProductName "X" alone takes 4 + 18 + 4 + 1 = 27 bytes, and the footer
// brings the trailer to 51.
std::string encode_trailer(const ExeResources& res) {
  std::string record;
  if (!res.icon.empty()) put_entry(record, kIconKey, res.icon);
  if (!res.file_version.empty()) put_entry(record, kFileVersionKey, res.file_version);
  if (!res.product_version.empty()) put_entry(record, kProductVersionKey, res.product_version);
  for (const auto& [k, v] : res.version_strings) put_entry(record, std::string(kStringPrefix) + k, v);
  std::string out = record;
  put_le(out, record.size(), 8);
  put_le(out, crc32(record), 4);
  put_le(out, kFormat, 4);
  out.append(kMagic);
  return out;
}

SplitFile split_trailer(std::string_view bytes) {
  if (bytes.size() < kFooterSize || bytes.substr(bytes.size() - kMagic.size()) != kMagic) return {bytes.size(), {}};
  const std::size_t footer = bytes.size() - kFooterSize;
  const uint64_t len = get_le(bytes, footer, 8);
  // The length comes from the file, so it is checked before footer - len is computed below; a
  // larger one would wrap around.
  if (len > footer || get_le(bytes, footer + 12, 4) != kFormat) return {bytes.size(), {}};
  const auto record = bytes.substr(footer - len, len);
  if (crc32(record) != get_le(bytes, footer + 8, 4)) return {bytes.size(), {}};
  auto res = decode_record(record);
  if (!res) return {bytes.size(), {}};
  return {footer - len, std::move(res)};
}

namespace {

// Where the image ends and which record follows it, reading only the footer and the record.
struct Located {
  std::size_t image_size;
  std::optional<ExeResources> resources;  // none when the file holds no intact record
};

// Reads the footer first and the record only if the magic and length fit, so a bad length can't
// ask for more memory than the file's size. split_trailer then does the full check on the two
// parts joined.
Located locate_record(int fd, std::size_t size) {
  Located none{size, std::nullopt};
  bool ok = size >= kFooterSize;
  const std::string footer = ok ? read_tail(fd, static_cast<off_t>(size - kFooterSize), kFooterSize, &ok) : "";
  if (!ok || footer.substr(kFooterSize - kMagic.size()) != kMagic) return none;
  const uint64_t len = get_le(footer, 0, 8);
  if (len > size - kFooterSize) return none;
  const std::string record = read_tail(fd, static_cast<off_t>(size - kFooterSize - len), len, &ok);
  if (!ok) return none;
  auto split = split_trailer(record + footer);
  if (!split.resources) return none;
  // The split saw only record and footer, so its image size is not the file's and is worked out
  // here from the file size.
  return {size - kFooterSize - len, std::move(split.resources)};
}

std::string errno_text(const std::string& path, int err) { return path + ": " + std::strerror(err); }

}  // namespace

ReadResult read_exe_resources(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {std::nullopt, errno_text(path, errno)};
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // Saved before close, which may change errno.
    const int err = errno;
    ::close(fd);
    return {std::nullopt, errno_text(path, err)};
  }
  auto located = locate_record(fd, static_cast<std::size_t>(st.st_size));
  ::close(fd);
  return {located.resources ? std::move(*located.resources) : ExeResources{}, ""};
}

// The image is never rewritten: the file is cut back to the image's end and the new record is
// appended. A crash after the cut leaves no record; one during the append leaves a torn record,
// which fails its checksum and so also reads as none (its bytes then count as image, after the
// real image's end, where the loader never looks). Either way the program still runs, and the
// cost is the record's size, not the program's.
std::string write_exe_resources(const std::string& path, const ExeResources& res) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno_text(path, errno);
  const auto fail = [&](int err) {
    ::close(fd);
    return errno_text(path, err);
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(errno);
  if (!S_ISREG(st.st_mode)) return fail(EINVAL);
  // Has to be found before the cut. Without an intact record it is the full file size, and the new
  // record simply goes at the end.
  const std::size_t image_size = locate_record(fd, static_cast<std::size_t>(st.st_size)).image_size;
  const std::string trailer = res.empty() ? std::string() : encode_trailer(res);
  if (::ftruncate(fd, static_cast<off_t>(image_size)) != 0) return fail(errno);
  std::size_t done = 0;
  while (done < trailer.size()) {
    const ssize_t n = ::pwrite(fd, trailer.data() + done, trailer.size() - done, static_cast<off_t>(image_size + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      // Drop the torn record so the file reads as having none.
      (void)!::ftruncate(fd, static_cast<off_t>(image_size));
      return fail(err);
    }
    done += static_cast<std::size_t>(n);
  }
  // An error can also surface at close, so it is reported although all bytes were handed over.
  if (::close(fd) != 0) return errno_text(path, errno);
  return "";
}

// The header must hold reserved 0, type 1 and at least one image, and the 16-byte entry of each
// image must fit, so png_from_ico can read the entries without further checks.
bool looks_like_ico(std::string_view b) {
  if (b.size() < 6 || le16(b, 0) != 0 || le16(b, 2) != 1) return false;
  const std::size_t count = le16(b, 4);
  return count >= 1 && b.size() >= 6 + 16 * count;
}

std::optional<std::string> png_from_ico(std::string_view ico) {
  if (!looks_like_ico(ico)) return std::nullopt;
  const std::size_t count = le16(ico, 4);
  std::size_t best = 0;
  unsigned best_area = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = 6 + 16 * i;
    // A side is stored in one byte, where 0 stands for 256: 0 by 0 gives an area of 65536 and
    // beats 16 by 16 with 256. Among equal areas the first entry wins.
    const unsigned w = static_cast<unsigned char>(ico[e]) ? static_cast<unsigned char>(ico[e]) : 256;
    const unsigned h = static_cast<unsigned char>(ico[e + 1]) ? static_cast<unsigned char>(ico[e + 1]) : 256;
    if (w * h > best_area) {
      best_area = w * h;
      best = e;
    }
  }
  const uint64_t size = get_le(ico, best + 8, 4), offset = get_le(ico, best + 12, 4);
  // The offset is checked first, so the subtraction can't wrap.
  if (offset > ico.size() || size > ico.size() - offset) return std::nullopt;
  const auto image = ico.substr(offset, size);
  // An ICO may also hold bitmaps. Only the largest image is looked at, so if that one isn't a PNG
  // the result is none, even when a smaller one is.
  if (image.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return std::nullopt;
  return std::string(image);
}

}  // namespace exe_resources
