#pragma once
// How the `quillo` scheme answers a request, decided without a web view so it is unit-tested:
//  - quillo://app/...     the embedded front end; any path that names no file gets the page,
//                         except the canvas folders (404: canvas pages never run on this origin).
//                         No app page may be framed.
//  - quillo://canvas/...  only the canvas frame, share-view and viewer folders; 404 otherwise
//  - quillo://localfile/<secret>/<encoded path>  a local file, read-only (see local_file_path)
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/asset_bundle.hpp"

namespace shell {

inline constexpr std::string_view kScheme = "quillo";
inline constexpr std::string_view kAppHost = "app";
inline constexpr std::string_view kCanvasHost = "canvas";
inline constexpr std::string_view kLocalFileHost = "localfile";
inline constexpr std::string_view kAppOrigin = "quillo://app";

struct Response {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

using FileExists = std::function<bool(std::string_view path)>;

// The bundle key ("/index.html") that answers `encoded_path` on the app host: the path, then the
// path + ".html", then path + "/index.html", and last "/index.html". A path that does not
// percent-decode is answered like one that names no file. nullopt for the canvas folders: a
// canvas page served here would be same-origin with the workbench page and its bridge.
std::optional<std::string> resolve_app_path(std::string_view encoded_path, const FileExists& exists);

// The same tries on the canvas host, restricted to its folders, without the fallback.
std::optional<std::string> resolve_canvas_path(std::string_view encoded_path, const FileExists& exists);

// Content type by file extension; "application/octet-stream" for anything unknown.
std::string content_type_for(std::string_view path);

// Answers a request for `url` on the app or canvas host from `assets`; 404 for any other host.
Response serve_asset(const AssetBundle& assets, std::string_view url);

// The absolute path a local-file URL names, or nullopt when the URL is not one, carries another
// secret, or its path does not decode to an absolute path.
std::optional<std::string> local_file_path(std::string_view url, std::string_view secret);

// The local-file URL prefix the page's converter appends the encoded path to.
std::string local_file_url_prefix(std::string_view secret);

// A local file's bytes as a response (readable by the app page only).
Response local_file_response(const std::string& path, std::string bytes);

Response not_found();

}  // namespace shell
