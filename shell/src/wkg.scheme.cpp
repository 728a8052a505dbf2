// Serving the quillo scheme: embedded assets of both hosts and local-file URLs.
#include <libsoup/soup.h>

#include "asset_server.hpp"
#include "regular_file.hpp"
#include "url.hpp"
#include "wkg.eager_stream.hpp"
#include "wkg.engine_impl.hpp"
#include "worker_pool.hpp"

namespace shell {
namespace {

void finish(WebKitURISchemeRequest* request, Response response) {
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = eager_memory_stream_new(bytes);
  WebKitURISchemeResponse* answer =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer, response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The response's type alone does not reach the page as a header: fetch() would see none.
  soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void Engine::Impl::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  static_cast<Impl*>(data)->serve(request);
}

void Engine::Impl::serve(WebKitURISchemeRequest* request) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const auto parts = split_quillo_url(uri ? uri : "");
  if (parts && parts->host == kLocalFileHost) {
    serve_local_file(request, uri);
    return;
  }
  finish(request, serve_asset(config.assets, uri ? uri : ""));
}

void Engine::Impl::serve_local_file(WebKitURISchemeRequest* request, const char* uri) {
  auto path = local_file_path(uri, file_secret);
  if (!path || !page_api->may_read(*path)) {
    finish(request, not_found());
    return;
  }
  // Reading may take long (a large file, a slow disk): off the main thread, answered back on it.
  g_object_ref(request);
  worker_pool().post([this, request, path = std::move(*path)] {
    auto read = read_regular_file(path);
    Response response = read.ok() ? local_file_response(path, std::move(read.bytes)) : not_found();
    queue->push(MainTask([request, response = std::move(response)]() mutable {
      finish(request, std::move(response));
      g_object_unref(request);
    }));
  });
}

}  // namespace shell
