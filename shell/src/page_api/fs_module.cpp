/*
 * Carries out the page's file calls on the local file system. Each call first passes its path
 * arguments through page_path, which makes them absolute, resolves links and checks them against
 * the allowed scope; only then is the disk read or changed. Calls that work on contents use the
 * fully resolved path, while remove and rename use the entry itself, so that they act on a link
 * and not on its target. Failures end the call through fail or invalid, except in
 * fs.readTextFiles, which reports trouble with a single file inside that file's entry.
 */
#include "page_api/fs_module.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "page_api/json_fields.hpp"
#include "page_api/text.hpp"
#include "regular_file.hpp"

namespace shell::page_api {

namespace fs = std::filesystem;

namespace {

// File names on Linux are arbitrary bytes, so they are converted before they go into JSON or an
// error text.
std::string shown(const fs::path& p) { return to_valid_utf8(p.string()); }

std::string os_error(int err) { return std::system_category().message(err); }

std::string read_all(const Args& args, const fs::path& path) {
  FileRead read = read_regular_file(path.string());
  if (!read.ok()) fail(args.command(), "could not read " + shown(path) + ": " + read.error);
  return std::move(read.bytes);
}

// Only A to Z in the name are lowered, and the extensions are compared as given: "Photo.PNG"
// matches ".png", but a requested ".PNG" matches nothing. The test is a plain suffix match, so the
// dot has to be part of the extension. Empty extensions are skipped because every name ends with
// "".
bool has_extension(std::string_view name, const std::vector<std::string>& extensions) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const std::string& ext) { return !ext.empty() && lower.ends_with(ext); });
}

// One entry of fs.readTextFiles: its text, or why it was not read.
json text_file_entry(const FsContext& ctx, const fs::path& file, std::uint64_t max_bytes,
                     const std::vector<std::string>& omitted) {
  // Text and error both start as null and one of them is filled in, so a single unreadable file
  // does not fail the whole list.
  json entry = {{"name", shown(file.filename())}, {"text", nullptr}, {"error", nullptr}};
  // The folder was checked by the caller, but a file in it may be a link that leads elsewhere. The
  // scope is therefore tested on the link's target, and that same resolved path is the one read.
  const auto resolved = resolve_links(file);
  if (!resolved) {
    entry["error"] = "too many levels of symbolic links";
  } else if (!ctx.scope.allows(*resolved)) {
    entry["error"] = "path is outside the allowed scope";
  } else if (FileRead read = read_regular_file(resolved->string(), max_bytes); read.ok()) {
    // With `omitFields` a page lists many files without carrying their large fields across.
    std::string text = to_valid_utf8(read.bytes);
    entry["text"] = omitted.empty() ? std::move(text) : without_members(text, omitted);
  } else {
    entry["error"] = std::move(read.error);
  }
  return entry;
}

// Without append, existing contents are gone as soon as the open succeeds, so callers must have
// validated everything beforehand. Empty data still creates the file or empties it.
void write_all(const Args& args, const fs::path& path, std::string_view data, bool append) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) fail(args.command(), "could not write " + shown(path) + ": " + os_error(errno));
  // One write may take only part of the data; the view shrinks by the amount written until nothing
  // is left.
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      // A signal arrived before any byte was written, so the same data is tried again.
      if (errno == EINTR) continue;
      // Saved first because close may overwrite errno.
      const int err = errno;
      ::close(fd);
      fail(args.command(), "could not write " + shown(path) + ": " + os_error(err));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  // Some file systems report a failed write only at close, so its result counts as part of the
  // write.
  if (::close(fd) != 0) fail(args.command(), "could not write " + shown(path) + ": " + os_error(errno));
}

// Any folder that cannot be read, even a nested one, fails the whole call. Entries are sorted by
// file name because the iterator's order is unspecified.
json list_dir(const Args& args, const FsContext& ctx, const fs::path& dir, bool recursive) {
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec) fail(args.command(), "could not read folder " + shown(dir) + ": " + ec.message());
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  json out = json::array();
  for (const fs::directory_entry& e : entries) {
    // The status of the entry itself is taken, so a link is reported as a link and not as what it
    // points to. If the status cannot be read, all three type flags are false.
    const fs::file_status st = e.symlink_status(ec);
    const bool is_dir = st.type() == fs::file_type::directory;
    json item = {{"name", to_valid_utf8(e.path().filename().string())},
                 {"isDirectory", is_dir},
                 {"isFile", st.type() == fs::file_type::regular},
                 {"isSymlink", st.type() == fs::file_type::symlink}};
    // A linked folder is not followed (no loops); a folder outside the scope is not listed.
    if (recursive && is_dir && ctx.scope.allows(e.path())) item["children"] = list_dir(args, ctx, e.path(), true);
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace

// Produces two forms of one path. For a link "/a/link" to "/b/file", resolved is "/b/file", while
// entry is "/a/link" with only its parent's links followed. The steps run from cheap text checks
// to the scope check, and nothing is returned unless all of them pass.
PagePath page_path(const Args& args, const char* key, const FsContext& ctx) {
  PagePath p;
  p.given = args.string(key);
  if (p.given.empty()) args.invalid(key, "empty path");
  // The system calls stop at a NUL, so without this test they could act on a shorter path than the
  // one checked.
  if (p.given.find('\0') != std::string::npos) args.invalid(key, "path holds a NUL character");
  // Parent steps are refused before normalisation, which would otherwise fold "a/../b" into "b"
  // and hide them.
  if (has_parent_step(p.given)) {
    fail(args.command(), "path holds a parent-folder step (\"..\"), which is not allowed: " + p.given);
  }
  fs::path path(p.given);
  if (const auto base = args.optional_string("baseDir")) {
    // The name is looked up even when the path is absolute, so an unknown baseDir always fails. An
    // absolute path then ignores the folder, while "notes/a.txt" is appended to it.
    const auto folder = known_folder(ctx.folders, *base);
    if (!folder) args.invalid("baseDir", "unknown or unavailable folder \"" + *base + "\"");
    if (!path.is_absolute()) path = fs::path(*folder) / path;
  }
  // Tested again on the joined path, as the base folder may bring in a parent step of its own.
  if (!path.is_absolute() || has_parent_step(path.string())) {
    fail(args.command(), "path must be absolute or relative to a baseDir: " + p.given);
  }
  // Normalising keeps a trailing slash, which leaves an empty file name; the next line removes it
  // so that filename() gives the last component.
  path = path.lexically_normal();
  if (!path.has_filename() && path != path.root_path()) path = path.parent_path();  // "/a/b/" -> "/a/b"
  const auto resolved = resolve_links(path);
  const auto parent = resolve_links(path.parent_path());
  if (!resolved || !parent) fail(args.command(), "too many levels of symbolic links: " + p.given);
  p.resolved = *resolved;
  p.entry = path == path.root_path() ? path : *parent / path.filename();
  // Both forms must be in scope: the target because contents are read or written there, the entry
  // because remove and rename change its folder.
  if (!ctx.scope.allows(p.resolved) || !ctx.scope.allows(p.entry)) {
    fail(args.command(), "path is outside the allowed scope: " + p.given);
  }
  return p;
}

// JSON strings hold text, so the bytes travel as base64.
json fs_read_file(const Args& args, const FsContext& ctx) {
  const PagePath p = page_path(args, "path", ctx);
  return base64_encode(read_all(args, p.resolved));
}

// Invalid UTF-8 fails the call instead of being repaired, so the page never gets text that differs
// from the file.
json fs_read_text_file(const Args& args, const FsContext& ctx) {
  const PagePath p = page_path(args, "path", ctx);
  std::string text = read_all(args, p.resolved);
  if (!is_valid_utf8(text)) fail(args.command(), "could not read " + p.given + ": the file is not valid UTF-8 text");
  return text;
}

// Works in two ways: with "names" it reads just those files in the given order, otherwise it reads
// the matching files of the folder sorted by name. Subfolders are not entered. The answer has one
// entry per selected file, failed ones included.
json fs_read_text_files(const Args& args, const FsContext& ctx) {
  const std::vector<std::string> extensions = args.strings("extensions");
  const std::uint64_t max_bytes = args.byte_count("maxBytes");
  const std::vector<std::string> omitted =
      args.find("omitFields") ? args.strings("omitFields") : std::vector<std::string>{};
  const PagePath p = page_path(args, "path", ctx);
  std::error_code ec;
  std::vector<fs::path> files;
  if (args.find("names")) {
    // Only the named files of the folder, in the order given: a page reads a large folder in
    // several short answers.
    for (const std::string& name : args.strings("names")) {
      // The explicit length 2 keeps the NUL in the search set; a plain literal would end before
      // it. Together with the slash and dot tests this ensures that a name stays directly inside
      // the folder.
      if (name.empty() || name == "." || name == ".." ||
          name.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
        args.invalid("names", "expected plain file names, found " + json(name).dump());
      }
      // A name with another extension is dropped without an entry, so the answer can be shorter
      // than the list of names.
      if (has_extension(name, extensions)) files.push_back(p.resolved / name);
    }
    // No listing takes place in this branch, so a bad folder has to be detected here. When the
    // path exists but is no folder there is no error code, hence the ENOTDIR text.
    if (!fs::is_directory(p.resolved, ec)) {
      fail(args.command(),
           "could not read folder " + shown(p.resolved) + ": " + (ec ? ec.message() : os_error(ENOTDIR)));
    }
  } else {
    for (fs::directory_iterator it(p.resolved, ec), end; !ec && it != end; it.increment(ec)) {
      if (has_extension(it->path().filename().string(), extensions)) files.push_back(it->path());
    }
    if (ec) fail(args.command(), "could not read folder " + shown(p.resolved) + ": " + ec.message());
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
  }
  json out = json::array();
  for (const fs::path& file : files) out.push_back(text_file_entry(ctx, file, max_bytes, omitted));
  return out;
}

json fs_write_file(const Args& args, const FsContext& ctx) {
  // Decoded before the file is opened, so bad base64 cannot truncate an existing file.
  const auto data = base64_decode(args.string("data"));
  if (!data) args.invalid("data", "expected base64 text");
  const PagePath p = page_path(args, "path", ctx);
  write_all(args, p.resolved, *data, args.flag("append"));
  return nullptr;
}

json fs_write_text_file(const Args& args, const FsContext& ctx) {
  const std::string contents = args.string("contents");
  const PagePath p = page_path(args, "path", ctx);
  write_all(args, p.resolved, contents, args.flag("append"));
  return nullptr;
}

json fs_read_dir(const Args& args, const FsContext& ctx) {
  const bool recursive = args.flag("recursive");
  const PagePath p = page_path(args, "path", ctx);
  return list_dir(args, ctx, p.resolved, recursive);
}

// With recursive, missing parents are created too and an existing folder counts as success.
// Without it, create_directory returns false with no error for an existing folder, which is turned
// into a failure here.
json fs_mkdir(const Args& args, const FsContext& ctx) {
  const bool recursive = args.flag("recursive");
  const PagePath p = page_path(args, "path", ctx);
  std::error_code ec;
  if (recursive) {
    fs::create_directories(p.resolved, ec);
  } else if (!fs::create_directory(p.resolved, ec) && !ec) {
    fail(args.command(), "could not create folder " + p.given + ": it already exists");
  }
  if (ec) fail(args.command(), "could not create folder " + p.given + ": " + ec.message());
  return nullptr;
}

json fs_remove(const Args& args, const FsContext& ctx) {
  const bool recursive = args.flag("recursive");
  const PagePath p = page_path(args, "path", ctx);
  std::error_code ec;
  // The link itself is examined, so a link whose target is gone can still be removed.
  const fs::file_status st = fs::symlink_status(p.entry, ec);
  if (ec || st.type() == fs::file_type::not_found) {
    fail(args.command(), "could not remove " + p.given + ": " + os_error(ENOENT));
  }
  if (st.type() == fs::file_type::directory && recursive) {
    fs::remove_all(p.entry, ec);
  } else {
    // Without recursive, an empty folder is removed, while one with contents makes fs::remove
    // report an error.
    fs::remove(p.entry, ec);
  }
  if (ec) fail(args.command(), "could not remove " + p.given + ": " + ec.message());
  return nullptr;
}

// Both ends use the entry form, so renaming a link moves the link and leaves its target alone. An
// existing file at the new path is replaced.
json fs_rename(const Args& args, const FsContext& ctx) {
  const PagePath from = page_path(args, "oldPath", ctx);
  const PagePath to = page_path(args, "newPath", ctx);
  std::error_code ec;
  fs::rename(from.entry, to.entry, ec);
  if (ec) fail(args.command(), "could not rename " + from.given + " to " + to.given + ": " + ec.message());
  return nullptr;
}

// Links are followed on both sides: the copy gets the contents of the source's target, and an
// existing destination file is overwritten.
json fs_copy_file(const Args& args, const FsContext& ctx) {
  const PagePath from = page_path(args, "fromPath", ctx);
  const PagePath to = page_path(args, "toPath", ctx);
  std::error_code ec;
  const fs::file_status st = fs::status(from.resolved, ec);
  if (st.type() == fs::file_type::directory) fail(args.command(), "could not copy " + from.given + ": it is a folder");
  // A device or a FIFO would be copied for ever, or block the copy.
  if (!ec && st.type() != fs::file_type::regular) {
    fail(args.command(), "could not copy " + from.given + ": not a regular file");
  }
  fs::copy_file(from.resolved, to.resolved, fs::copy_options::overwrite_existing, ec);
  if (ec) fail(args.command(), "could not copy " + from.given + " to " + to.given + ": " + ec.message());
  return nullptr;
}

// A path outside the scope fails the call instead of answering false. An error while looking the
// file up counts as not existing.
json fs_exists(const Args& args, const FsContext& ctx) {
  const PagePath p = page_path(args, "path", ctx);
  std::error_code ec;
  return fs::exists(p.resolved, ec);
}

}  // namespace shell::page_api
