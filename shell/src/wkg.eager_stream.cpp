#include "wkg.eager_stream.hpp"

namespace shell {
namespace {

// Reads completed in the call before one waits for the next main-loop iteration. Each is a
// nested call (the reader asks for the next piece from its callback), so this bounds the stack
// and the main thread's time per iteration: 64 pieces of 8 KB.
constexpr int kReadsInARow = 64;

// The result of a read completed in the call.
struct EagerReadResult {
  GObject parent_instance;
  GObject* source;
  gpointer user_data;
  gssize count;
  GError* error;
};
struct EagerReadResultClass {
  GObjectClass parent_class;
};

void eager_read_result_iface_init(GAsyncResultIface* iface);
G_DEFINE_TYPE_WITH_CODE(EagerReadResult, eager_read_result, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(G_TYPE_ASYNC_RESULT, eager_read_result_iface_init))

void eager_read_result_finalize(GObject* object) {
  auto* self = reinterpret_cast<EagerReadResult*>(object);
  g_clear_object(&self->source);
  g_clear_error(&self->error);
  G_OBJECT_CLASS(eager_read_result_parent_class)->finalize(object);
}

void eager_read_result_class_init(EagerReadResultClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = eager_read_result_finalize;
}
void eager_read_result_init(EagerReadResult*) {}

void eager_read_result_iface_init(GAsyncResultIface* iface) {
  iface->get_user_data = [](GAsyncResult* result) { return reinterpret_cast<EagerReadResult*>(result)->user_data; };
  iface->get_source_object = [](GAsyncResult* result) {
    return static_cast<GObject*>(g_object_ref(reinterpret_cast<EagerReadResult*>(result)->source));
  };
  iface->is_tagged = [](GAsyncResult*, gpointer) -> gboolean { return FALSE; };
}

struct EagerStream {
  GMemoryInputStream parent_instance;
  int depth;  // reads under way in the call, nested
};
struct EagerStreamClass {
  GMemoryInputStreamClass parent_class;
};

G_DEFINE_TYPE(EagerStream, eager_stream, G_TYPE_MEMORY_INPUT_STREAM)

void eager_stream_read_async(GInputStream* stream, void* buffer, gsize count, int priority, GCancellable* cancellable,
                             GAsyncReadyCallback callback, gpointer user_data) {
  auto* self = reinterpret_cast<EagerStream*>(stream);
  GInputStreamClass* parent = G_INPUT_STREAM_CLASS(eager_stream_parent_class);
  if (self->depth >= kReadsInARow) {
    // The plain read: it completes in a later iteration, where the next run of reads starts.
    parent->read_async(stream, buffer, count, priority, cancellable, callback, user_data);
    return;
  }
  auto* result = static_cast<EagerReadResult*>(g_object_new(eager_read_result_get_type(), nullptr));
  result->source = G_OBJECT(g_object_ref(stream));
  result->user_data = user_data;
  if (!g_cancellable_set_error_if_cancelled(cancellable, &result->error))
    result->count = parent->read_fn(stream, buffer, count, cancellable, &result->error);
  ++self->depth;
  callback(G_OBJECT(stream), G_ASYNC_RESULT(result), user_data);
  --self->depth;
  g_object_unref(result);
}

gssize eager_stream_read_finish(GInputStream* stream, GAsyncResult* result, GError** error) {
  if (G_IS_TASK(result)) return G_INPUT_STREAM_CLASS(eager_stream_parent_class)->read_finish(stream, result, error);
  auto* read = reinterpret_cast<EagerReadResult*>(result);
  if (read->error) {
    g_propagate_error(error, g_error_copy(read->error));
    return -1;
  }
  return read->count;
}

void eager_stream_class_init(EagerStreamClass* klass) {
  G_INPUT_STREAM_CLASS(klass)->read_async = eager_stream_read_async;
  G_INPUT_STREAM_CLASS(klass)->read_finish = eager_stream_read_finish;
}
void eager_stream_init(EagerStream*) {}

}  // namespace

GInputStream* eager_memory_stream_new(GBytes* bytes) {
  auto* stream = static_cast<GInputStream*>(g_object_new(eager_stream_get_type(), nullptr));
  g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(stream), bytes);
  return stream;
}

}  // namespace shell
