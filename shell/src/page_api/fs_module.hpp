#pragma once
// The page's file-system calls. Each checks its paths against the scope first and does nothing
// when one is refused. Blocking; run on a worker thread.
#include <filesystem>
#include <string>

#include "page_api/args.hpp"
#include "page_api/fs_scope.hpp"
#include "page_api/known_folders.hpp"
#include "shell/json.hpp"

namespace shell::page_api {

struct FsContext {
  FsScopeState& scope;
  const KnownFolderInputs& folders;
};

struct PagePath {
  std::string given;
  // Every link resolved: where reads and writes land.
  std::filesystem::path resolved;
  // The folder resolved, the last name kept: what remove and rename act on (a link itself).
  std::filesystem::path entry;
};

// Reads the path under `key` (with the call's optional `baseDir`) and checks it; throws
// CallError when it is malformed, holds "..", or lies outside the scope.
PagePath page_path(const Args& args, const char* key, const FsContext& ctx);

json fs_read_file(const Args& args, const FsContext& ctx);
json fs_read_text_file(const Args& args, const FsContext& ctx);
// The names and texts of the files directly in a folder whose names end in one of `extensions`
// (any case): a file that is not regular, larger than `maxBytes` or unreadable gets an error.
json fs_read_text_files(const Args& args, const FsContext& ctx);
json fs_write_file(const Args& args, const FsContext& ctx);
json fs_write_text_file(const Args& args, const FsContext& ctx);
json fs_read_dir(const Args& args, const FsContext& ctx);
json fs_mkdir(const Args& args, const FsContext& ctx);
json fs_remove(const Args& args, const FsContext& ctx);
json fs_rename(const Args& args, const FsContext& ctx);
json fs_copy_file(const Args& args, const FsContext& ctx);
json fs_exists(const Args& args, const FsContext& ctx);

}  // namespace shell::page_api
