#pragma once
// Which downloads the shell keeps and the file names it gives them. The workbench page hands
// its exports to the web view as downloads of its own object URLs; a canvas frame is on another
// origin and may try to download anything, under any name, so only the workbench page's
// downloads are kept, and a suggested name is never trusted as a path.
#include <string>
#include <string_view>

#include "shell/app_config.hpp"

namespace shell {

// Whether a download of `uri` was started by the program's page: an object URL of the app
// origin ("blob:quillo://app/..."), or with `sources` allowing them a data URL. Object URLs carry
// the origin of the page that made them; anything else (a canvas frame's object URL, a page of
// the canvas host, the web) is refused.
bool download_source_allowed(std::string_view uri, DownloadSources sources);

// A plain file name made from the name the page suggested: its last path component only,
// without control characters, leading dots or surrounding blanks, valid UTF-8, at most
// kMaxDownloadNameBytes bytes with its extension kept; "download" when nothing is left.
inline constexpr size_t kMaxDownloadNameBytes = 200;
std::string download_file_name(std::string_view suggested);

// The `n`th candidate for storing `name` without overwriting: the name itself for 1, then
// "Name (2).png", "Name (3).png", ... (the number goes before the last extension).
std::string numbered_file_name(std::string_view name, unsigned n);

}  // namespace shell
