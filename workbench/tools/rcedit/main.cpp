// rcedit.exe: sets the icon and version strings of an executable, with the command line of the
// Windows resource editor the packaging flow was written for:
//   rcedit.exe <exe> [--set-icon <ico>] [--set-version-string <key> <value>]...
//              [--set-file-version <v>] [--set-product-version <v>] [--get-version-string <key>]
// On Linux the resources go into a record after the ELF image (see exe_resources).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "exe_resources/exe_resources.hpp"

namespace {

// Returns 1 so that a caller can report and leave main in one statement, `return fail(...)`. The
// text goes to stderr, which keeps stdout for the value that --get-version-string prints.
int fail(const std::string& message) {
  std::fprintf(stderr, "rcedit: %s\n", message.c_str());
  return 1;
}

void usage(FILE* to) {
  std::fputs(
      "Usage: rcedit.exe <executable> [options...]\n"
      "  --set-icon <path-to-ico>\n"
      "  --set-version-string <key> <value>\n"
      "  --set-file-version <version>\n"
      "  --set-product-version <version>\n"
      "  --get-version-string <key>\n",
      to);
}

std::optional<std::string> read_file(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

// The first `count` bytes of a file (fewer when it is shorter).
std::optional<std::string> read_head(const std::string& path, std::size_t count, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = std::strerror(errno);
    return std::nullopt;
  }
  // The buffer starts at full size because read() fills it in place; gcount() then cuts it to what
  // arrived, so a 2-byte file gives a 2-byte string.
  std::string head(count, '\0');
  in.read(head.data(), static_cast<std::streamsize>(count));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    usage(stderr);
    return 1;
  }
  if (args[0] == "-h" || args[0] == "--help") {
    usage(stdout);
    return 0;
  }

  const std::string target = args[0];
  std::optional<std::string> icon_path, file_version, product_version, get_key;
  std::vector<std::pair<std::string, std::string>> strings;
  // The whole command line is parsed before the target is opened, so a bad option fails with the
  // file unchanged. A repeated single-value option keeps its last value, while version strings
  // accumulate.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& opt = args[i];
    // True when at least n arguments follow the option. With 4 arguments and i = 2, value(1) holds
    // (3 < 4) and value(2) does not (4 < 4).
    const auto value = [&](std::size_t n) { return i + n < args.size(); };
    if (opt == "--set-icon" && value(1)) {
      icon_path = args[++i];
    } else if (opt == "--set-version-string" && value(2)) {
      strings.emplace_back(args[i + 1], args[i + 2]);
      // Skips key and value; the loop's own ++i then moves on, so an option at index 1 is followed
      // by index 4.
      i += 2;
    } else if (opt == "--set-file-version" && value(1)) {
      file_version = args[++i];
    } else if (opt == "--set-product-version" && value(1)) {
      product_version = args[++i];
    } else if (opt == "--get-version-string" && value(1)) {
      get_key = args[++i];
    } else if (opt == "--set-icon" || opt == "--set-version-string" || opt == "--set-file-version" ||
               opt == "--set-product-version" || opt == "--get-version-string") {
      // A known option gets here only when its value(n) check failed above.
      return fail(opt + " is missing its value");
    } else {
      return fail("unknown option " + opt);
    }
  }

  std::string error;
  const auto magic = read_head(target, 4, &error);
  if (!magic) return fail("cannot open the executable " + target + ": " + error);
  // The literal is in two pieces because E is a hex digit: written as one, the escape would read
  // on as \x7fE. A file shorter than 4 bytes also fails this comparison.
  if (*magic !=
      "\x7f"
      "ELF")
    return fail(target + " is not an executable (ELF) file");

  // Writing replaces the whole record, so the stored resources are loaded first and changed below;
  // whatever the options don't mention is carried over.
  auto read = exe_resources::read_exe_resources(target);
  if (!read.resources) return fail("cannot open the executable " + read.error);
  auto resources = std::move(*read.resources);

  // A query returns before the changes below, so set options given with it have no effect on the
  // file.
  if (get_key) {
    const auto value = resources.version_string(*get_key);
    if (!value) return fail("no version string " + *get_key + " in " + target);
    std::printf("%s\n", value->c_str());
    return 0;
  }

  if (icon_path) {
    const auto icon = read_file(*icon_path, &error);
    if (!icon) return fail("cannot read the icon " + *icon_path + ": " + error);
    if (!exe_resources::looks_like_ico(*icon)) return fail(*icon_path + " is not an icon (.ico) file");
    resources.icon = *icon;
  }
  // Applied in command-line order, so for a repeated key the later value replaces the earlier one.
  for (auto& [key, value] : strings) resources.set_version_string(key, value);
  if (file_version) resources.file_version = *file_version;
  if (product_version) resources.product_version = *product_version;

  // The only write, placed after every check, so an unreadable or invalid icon leaves the
  // executable as it was.
  if (const auto err = exe_resources::write_exe_resources(target, resources); !err.empty())
    return fail("cannot write the executable: " + err);
  return 0;
}
