// Downloads. The workbench page's exports reach the web view as downloads of its own object
// URLs (a packaged app's page may use data URLs as well, AppConfig::downloads): they are stored in the user's Download
// folder under the name the page suggested, never over an existing file, and the page hears where each went
// (`download-finished`) or why it did not (`download-failed`). Every other download is cancelled before anything is
// written.
#include <unistd.h>

#include <iostream>
#include <optional>

#include "bridge_protocol.hpp"
#include "download_file.hpp"
#include "download_policy.hpp"
#include "shell/known_folders.hpp"
#include "shell/utf8.hpp"
#include "wkg.engine_impl.hpp"

namespace shell {
namespace {

// One accepted download, owned by its WebKitDownload.
struct Download {
  Engine& engine;
  // Where it goes; nullopt when the Download folder cannot be determined.
  std::optional<std::string> folder;
  std::string suggested_name{};
  // The claimed file (empty until the destination is chosen).
  std::string path{};
  // The page has been told the outcome.
  bool reported = false;

  void fail(const std::string& error) {
    if (reported) return;
    reported = true;
    if (!path.empty()) ::unlink(path.c_str());
    engine.emit(std::string(kDownloadFailedEvent),
                json{{"suggestedName", suggested_name}, {"error", to_valid_utf8(error)}});
  }
};

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* d = static_cast<Download*>(data);
  d->suggested_name = to_valid_utf8(suggested ? suggested : "");
  if (!d->folder) {
    d->fail("there is no Download folder");
    webkit_download_cancel(download);
    return TRUE;
  }
  ClaimedFile file = claim_download_file(*d->folder, download_file_name(d->suggested_name));
  if (!file.ok()) {
    d->fail(file.error);
    webkit_download_cancel(download);
    return TRUE;
  }
  d->path = file.path;
  gchar* uri = g_filename_to_uri(file.path.c_str(), nullptr, nullptr);
  if (!uri) {
    d->fail("the file name cannot be used");
    webkit_download_cancel(download);
    return TRUE;
  }
  // The empty file just claimed is ours to write over.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
  static_cast<Download*>(data)->fail(error && error->message ? error->message : "the download failed");
}

void on_finished(WebKitDownload*, gpointer data) {
  auto* d = static_cast<Download*>(data);
  if (d->reported) return;
  d->reported = true;
  d->engine.emit(std::string(kDownloadFinishedEvent),
                 json{{"suggestedName", d->suggested_name}, {"path", to_valid_utf8(d->path)}});
}

// A refused download never gets a destination, so WebKit's own choice of folder is never used.
gboolean keep_waiting(WebKitDownload*, gchar*, gpointer) { return TRUE; }

}  // namespace

void Engine::Impl::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (!impl->view || webkit_download_get_web_view(download) != impl->view ||
      !download_source_allowed(uri ? uri : "", impl->config.downloads)) {
    impl->refuse_download(download, uri);
    return;
  }
  auto* d = new Download{impl->self,
                         known_folder_path("download", impl->config.identity.identifier, impl->config.resource_dir)};
  g_object_set_data_full(G_OBJECT(download), "quillo-download", d,
                         [](gpointer p) { delete static_cast<Download*>(p); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), d);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), d);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), d);
}

void Engine::Impl::refuse_download(WebKitDownload* download, const char* uri) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(keep_waiting), nullptr);
  webkit_download_cancel(download);
  const std::string what = to_valid_utf8(uri ? std::string(uri).substr(0, 200) : "");
  log_page("download refused " + what);
  // Only the first few: a canvas downloading in a loop must not flood the log.
  if (download_refusals_logged < 5) {
    ++download_refusals_logged;
    std::cerr << "refused a download that the workbench page did not start: " << what << "\n";
  }
}

}  // namespace shell
