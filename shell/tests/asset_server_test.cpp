/*
 * Checks how a path or URL becomes an answer: first the steps from request path to bundle path and
 * content type, then whole responses from a small bundle, and last the URLs and responses for
 * local files. The path tables look names up through exists() and need no bundle; the ServeAsset
 * tests build theirs from a blob in memory. The two hosts follow opposite rules: app falls back to
 * its start page and refuses the canvas folders, while canvas serves just those folders without a
 * fallback.
 */
#include "asset_server.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "test_blob.hpp"

namespace {

using shell::Response;

// std::less<> lets find() take the string_view from exists() without building a string first.
const std::set<std::string, std::less<>> kFiles = {
    "/index.html",
    "/favicon.ico",
    "/assets/index-abc123.js",
    "/assets/index-abc123.css",
    "/canvas-runtime/index.html",
    "/canvas-runtime/bootstrap.js",
    "/canvas-runtime/vendor/react.production.min.js",
    "/share-view/index.html",
    "/viewer/index.html",
    "/about.html",
    "/my file.txt",
};

bool exists(std::string_view p) { return kFiles.find(p) != kFiles.end(); }

// /about finds /about.html, and a path that names no file falls back to /index.html; nullopt means
// refused, with no fallback. The folder check works on the decoded path and on whole segments: %63
// is c, so /%63anvas-runtime/index.html is refused, while /viewers merely begins like /viewer and
// gets the page.
TEST(ResolveAppPath, Table) {
  struct Case {
    const char* path;
    std::optional<std::string> expected;
  } cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/index-abc123.js", "/assets/index-abc123.js"},
      {"/assets/missing-000.js", "/index.html"},
      {"/about", "/about.html"},
      // The canvas folders, in any spelling that names them, are not served here.
      {"/share-view/", std::nullopt},
      {"/share-view", std::nullopt},
      {"/share-view/index.html", std::nullopt},
      {"/canvas-runtime/bootstrap.js", std::nullopt},
      {"/canvas-runtime/index.html", std::nullopt},
      {"/%63anvas-runtime/index.html", std::nullopt},
      {"/viewer/missing.js", std::nullopt},
      {"/viewer", std::nullopt},
      {"/viewers", "/index.html"},
      {"/my%20file.txt", "/my file.txt"},
      {"/some/client/route", "/index.html"},
      // Bad percent-encoding and NUL bytes name no file: the page answers.
      {"/assets/%zz.js", "/index.html"},
      {"/assets/%4", "/index.html"},
      {"/%", "/index.html"},
      {"/index.html%00.js", "/index.html"},
      {"/%2e%2e/%2e%2e/etc/passwd", "/index.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::resolve_app_path(c.path, exists), c.expected) << c.path;
}

// A folder name alone, with or without the closing slash, stands for its index.html. A bad escape,
// a NUL or a .. segment gives nullopt here, where the app table answers with the page.
TEST(ResolveCanvasPath, Table) {
  struct Case {
    const char* path;
    std::optional<std::string> expected;
  } cases[] = {
      {"/canvas-runtime/index.html", "/canvas-runtime/index.html"},
      {"/canvas-runtime/", "/canvas-runtime/index.html"},
      {"/canvas-runtime", "/canvas-runtime/index.html"},
      {"/canvas-runtime/bootstrap.js", "/canvas-runtime/bootstrap.js"},
      {"/canvas-runtime/vendor/react.production.min.js", "/canvas-runtime/vendor/react.production.min.js"},
      {"/share-view", "/share-view/index.html"},
      {"/viewer/", "/viewer/index.html"},
      // Nothing outside the three folders, and no fallback to the workbench page.
      {"/", std::nullopt},
      {"", std::nullopt},
      {"/index.html", std::nullopt},
      {"/assets/index-abc123.js", std::nullopt},
      {"/about", std::nullopt},
      {"/canvas-runtime/missing.js", std::nullopt},
      {"/canvas-runtime/%zz", std::nullopt},
      {"/canvas-runtime/bootstrap.js%00", std::nullopt},
      {"/canvas-runtime/../index.html", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::resolve_canvas_path(c.path, exists), c.expected) << c.path;
}

TEST(ContentType, ByExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-a.js", "text/javascript; charset=utf-8"},
      {"/m.mjs", "text/javascript; charset=utf-8"},
      {"/assets/index-a.css", "text/css; charset=utf-8"},
      {"/favicon.svg", "image/svg+xml"},
      {"/favicon-32x32.png", "image/png"},
      {"/ICON.PNG", "image/png"},
      {"/favicon.ico", "image/x-icon"},
      {"/assets/inter-latin-400-normal-x.woff", "font/woff"},
      {"/assets/inter-latin-400-normal-x.woff2", "font/woff2"},
      {"/data.json", "application/json"},
      {"/README", "application/octet-stream"},
      {"/dir.v2/README", "application/octet-stream"},
      {"/x.unknown", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::content_type_for(c.path), c.type) << c.path;
}

// Each file has a different body, so the body shows which file answered. Members are initialised
// in order of declaration and bundle_ is made from blob_, so blob_ must stay first.
class ServeAsset : public ::testing::Test {
 protected:
  const std::string blob_ = test_blob::blob({{"/index.html", "<!doctype html><title>ZOQ Apps</title>"},
                                             {"/share-view/index.html", "share"},
                                             {"/canvas-runtime/index.html", "frame"},
                                             {"/canvas-runtime/bootstrap.js", "boot()"}});
  const shell::AssetBundle bundle_ = test_blob::bundle_of(blob_);

  // Gives the value of the first header with exactly this name. An absent header reads as an empty
  // string, which the tests below use to check that none was sent.
  static std::string header(const Response& r, const std::string& name) {
    for (const auto& [n, v] : r.headers) {
      if (n == name) return v;
    }
    return "";
  }
};

TEST_F(ServeAsset, AppHostAnswersEveryPathAndAllowsOnlyItsOwnOrigin) {
  for (const char* url : {"quillo://app/", "quillo://app", "quillo://app/index.html?x=1#y", "quillo://app/nope.js",
                          "quillo://APP/%ff%zz"}) {
    const Response r = shell::serve_asset(bundle_, url);
    EXPECT_EQ(r.status, 200) << url;
    EXPECT_EQ(r.body, "<!doctype html><title>ZOQ Apps</title>") << url;
    EXPECT_EQ(r.content_type, "text/html; charset=utf-8") << url;
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), "quillo://app") << url;
    EXPECT_EQ(header(r, "Content-Security-Policy"), "frame-ancestors 'none'") << url;
    EXPECT_EQ(header(r, "X-Frame-Options"), "DENY") << url;
  }
  // The blob holds the files behind all three URLs, so these 404s come from the host's rule and
  // not from a missing file.
  for (const char* url : {"quillo://app/share-view?guest=1", "quillo://app/canvas-runtime/index.html",
                          "quillo://app/canvas-runtime/bootstrap.js"}) {
    EXPECT_EQ(shell::serve_asset(bundle_, url).status, 404) << url;
  }
}

TEST_F(ServeAsset, CanvasHostServesItsFoldersToAnyOriginAndNothingElse) {
  const Response boot = shell::serve_asset(bundle_, "quillo://canvas/canvas-runtime/bootstrap.js");
  EXPECT_EQ(boot.status, 200);
  EXPECT_EQ(boot.body, "boot()");
  EXPECT_EQ(boot.content_type, "text/javascript; charset=utf-8");
  // Frames inside the canvas frame may be sandboxed (an opaque origin) and still load modules.
  EXPECT_EQ(header(boot, "Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(header(boot, "Content-Security-Policy"), "") << "canvas pages are framed by the workbench";
  EXPECT_EQ(shell::serve_asset(bundle_, "quillo://canvas/share-view/").body, "share");
  // The bundle does have /index.html, but this host must not serve it. The others are a missing
  // file, an unknown host, another scheme and an empty URL.
  for (const char* url : {"quillo://canvas/", "quillo://canvas/index.html", "quillo://canvas/canvas-runtime/x.js",
                          "quillo://other/index.html", "https://app/index.html", ""}) {
    const Response r = shell::serve_asset(bundle_, url);
    EXPECT_EQ(r.status, 404) << url;
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), "") << url;
  }
}

// With no /index.html in the bundle, the app host's fallback has nothing to give.
TEST_F(ServeAsset, EmptyBundleAnswers404) {
  EXPECT_EQ(shell::serve_asset(shell::AssetBundle(), "quillo://app/").status, 404);
}

// What follows the secret is an absolute path: %2Fhome%2Fu%2Ficon%20one.png gives /home/u/icon
// one.png, and plain slashes work too. A query or fragment is dropped. A secret one character off,
// a missing secret, another host, a relative or empty path, a bad escape or a NUL gives no path.
TEST(LocalFileUrl, RoundTripsOnlyWithTheSecret) {
  const std::string secret = "0123abcd";
  const std::string prefix = shell::local_file_url_prefix(secret);
  EXPECT_EQ(prefix, "quillo://localfile/0123abcd/");
  struct Case {
    std::string url;
    std::optional<std::string> path;
  } cases[] = {
      {prefix + "%2Fhome%2Fu%2Ficon%20one.png", "/home/u/icon one.png"},
      {prefix + "%2Fa%2F%C3%A9.png?x#y", "/a/\xC3\xA9.png"},
      {prefix + "/home/u/plain.png", "/home/u/plain.png"},
      {"quillo://localfile/0123abce/%2Fetc%2Fpasswd", std::nullopt},
      {"quillo://localfile/%2Fetc%2Fpasswd", std::nullopt},
      {"quillo://localfile//%2Fetc%2Fpasswd", std::nullopt},
      {"quillo://localfile/0123abcd/", std::nullopt},
      {prefix + "relative%2Fpath", std::nullopt},
      {prefix + "%2Fbad%zz", std::nullopt},
      {prefix + "%2Fnul%00.png", std::nullopt},
      {"quillo://app/0123abcd/%2Fetc%2Fpasswd", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::local_file_path(c.url, secret), c.path) << c.url;
  EXPECT_EQ(shell::local_file_path(prefix + "%2Fx", ""), std::nullopt);
}

TEST(LocalFileResponse, IsTypedReadableByTheAppPageOnlyAndNeverReusedUnread) {
  const Response r = shell::local_file_response("/home/u/icon.png", "PNG");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.content_type, "image/png");
  // The lists are compared whole, so an extra header or a different order fails too. no-store
  // keeps the page from showing an old copy of a file that has changed.
  const std::vector<std::pair<std::string, std::string>> headers = {{"Access-Control-Allow-Origin", "quillo://app"},
                                                                    {"Cache-Control", "no-store"}};
  EXPECT_EQ(r.headers, headers);
}

}  // namespace
