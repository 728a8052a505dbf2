#include "asset_server.hpp"

#include <array>

#include "secret.hpp"
#include "url.hpp"

namespace shell {
namespace {

// Decoded path without its leading and one trailing "/"; empty means the folder root.
std::optional<std::string> decoded_key(std::string_view encoded_path) {
  auto path = percent_decode(encoded_path);
  if (!path) return std::nullopt;
  if (!path->empty() && path->back() == '/') path->pop_back();
  if (!path->empty() && path->front() == '/') path->erase(0, 1);
  return path;
}

std::array<std::string, 3> candidates(const std::string& key) {
  return {"/" + key, "/" + key + ".html", "/" + key + "/index.html"};
}

// Whether `path` is one of the canvas host's folders or inside one.
bool in_canvas_folder(std::string_view path) {
  for (std::string_view folder : {"/canvas-runtime/", "/share-view/", "/viewer/"}) {
    if (path.substr(0, folder.size()) == folder) return true;
  }
  return false;
}

Response with_body(std::string path, std::string body, std::string_view allow_origin) {
  Response r;
  r.content_type = content_type_for(path);
  r.body = std::move(body);
  r.headers.emplace_back("Access-Control-Allow-Origin", std::string(allow_origin));
  return r;
}

// The workbench page is only ever the top document: an app page in a frame is same-origin with
// the workbench page and could reach its bridge through `top`.
void forbid_framing(Response& r) {
  r.headers.emplace_back("Content-Security-Policy", "frame-ancestors 'none'");
  r.headers.emplace_back("X-Frame-Options", "DENY");
}

}  // namespace

std::optional<std::string> resolve_app_path(std::string_view encoded_path, const FileExists& exists) {
  if (auto key = decoded_key(encoded_path); key && !key->empty()) {
    if (in_canvas_folder("/" + *key + "/")) return std::nullopt;
    for (const auto& candidate : candidates(*key)) {
      if (exists(candidate)) return candidate;
    }
  }
  return "/index.html";
}

std::optional<std::string> resolve_canvas_path(std::string_view encoded_path, const FileExists& exists) {
  auto key = decoded_key(encoded_path);
  if (!key || key->empty()) return std::nullopt;
  for (const auto& candidate : candidates(*key)) {
    if (in_canvas_folder(candidate) && exists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::string content_type_for(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"ico", "image/x-icon"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"wasm", "application/wasm"},
      {"txt", "text/plain; charset=utf-8"},
  };
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return std::string(type);
  }
  return "application/octet-stream";
}

Response not_found() {
  Response r;
  r.status = 404;
  r.content_type = "text/plain; charset=utf-8";
  r.body = "not found";
  return r;
}

Response serve_asset(const AssetBundle& assets, std::string_view url) {
  const auto parts = split_quillo_url(url);
  if (!parts) return not_found();
  const FileExists exists = [&](std::string_view p) { return assets.contains(p); };
  std::optional<std::string> path;
  // The canvas host lets frames of any origin (sandboxed ones are opaque) load its library
  // modules; the app host only answers its own page.
  std::string_view allow_origin;
  if (parts->host == kAppHost) {
    path = resolve_app_path(parts->path, exists);
    allow_origin = kAppOrigin;
  } else if (parts->host == kCanvasHost) {
    path = resolve_canvas_path(parts->path, exists);
    allow_origin = "*";
  }
  if (!path) return not_found();
  auto body = assets.read(*path);
  if (!body) return not_found();
  Response r = with_body(*path, std::move(*body), allow_origin);
  if (parts->host == kAppHost) forbid_framing(r);
  return r;
}

std::string local_file_url_prefix(std::string_view secret) {
  return std::string(kScheme) + "://" + std::string(kLocalFileHost) + "/" + std::string(secret) + "/";
}

std::optional<std::string> local_file_path(std::string_view url, std::string_view secret) {
  const auto parts = split_quillo_url(url);
  if (!parts || parts->host != kLocalFileHost || secret.empty()) return std::nullopt;
  std::string_view path = parts->path;
  const size_t end = path.find('/', 1);
  if (path.empty() || end == std::string_view::npos || !secrets_equal(path.substr(1, end - 1), secret)) {
    return std::nullopt;
  }
  auto decoded = percent_decode(path.substr(end + 1));
  if (!decoded || decoded->empty() || decoded->front() != '/') return std::nullopt;
  return decoded;
}

Response local_file_response(const std::string& path, std::string bytes) {
  Response r = with_body(path, std::move(bytes), kAppOrigin);
  // The file may change on disk: the web view's memory cache must not answer its URL again
  // from what an earlier page read.
  r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}

}  // namespace shell
