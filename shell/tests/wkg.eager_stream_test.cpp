#include "wkg.eager_stream.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Reads a stream the way WebKit reads a scheme response: 8 KB at a time, each read asked for
// from the callback of the last, until the end or an error.
struct PieceReader {
  std::array<char, 8192> buffer{};
  std::string got;
  bool done = false;
  GError* error = nullptr;
  GCancellable* cancellable = nullptr;

  void next(GInputStream* stream) {
    g_input_stream_read_async(stream, buffer.data(), buffer.size(), G_PRIORITY_DEFAULT, cancellable, &PieceReader::read,
                              this);
  }

  static void read(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<PieceReader*>(data);
    GInputStream* stream = G_INPUT_STREAM(source);
    const gssize n = g_input_stream_read_finish(stream, result, &self->error);
    if (n <= 0) {
      self->done = true;
      return;
    }
    self->got.append(self->buffer.data(), static_cast<size_t>(n));
    self->next(stream);
  }
};

std::string body_of(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 8192) % 26);
  return body;
}

// Main-loop iterations until the reader is done (bounded, so a stuck read fails the test).
int iterations_until_done(PieceReader& reader) {
  int turns = 0;
  while (!reader.done && turns < 100000) {
    g_main_context_iteration(nullptr, TRUE);
    ++turns;
  }
  return turns;
}

TEST(EagerStream, DeliversEveryByteInOrderInFewMainLoopIterations) {
  for (const size_t size : {size_t{0}, size_t{100}, size_t{8192}, size_t{3 * 1024 * 1024 + 123}}) {
    const std::string body = body_of(size);
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    GInputStream* stream = shell::eager_memory_stream_new(bytes);
    g_bytes_unref(bytes);
    PieceReader reader;
    reader.next(stream);
    const int turns = iterations_until_done(reader);
    EXPECT_EQ(reader.error, nullptr) << size;
    EXPECT_TRUE(reader.got == body) << size;
    // A plain memory stream takes an iteration per 8 KB piece (385 for 3 MB); this one 64
    // pieces per iteration, and nothing for a body its first run of reads covers.
    EXPECT_LE(turns, static_cast<int>(size / (64 * 8192)) + 1) << size;
    g_object_unref(stream);
  }
}

TEST(EagerStream, ACancelledReadFails) {
  const std::string body = body_of(100);
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = shell::eager_memory_stream_new(bytes);
  g_bytes_unref(bytes);
  PieceReader reader;
  reader.cancellable = g_cancellable_new();
  g_cancellable_cancel(reader.cancellable);
  reader.next(stream);
  iterations_until_done(reader);
  ASSERT_NE(reader.error, nullptr);
  EXPECT_TRUE(g_error_matches(reader.error, G_IO_ERROR, G_IO_ERROR_CANCELLED));
  EXPECT_TRUE(reader.got.empty());
  g_clear_error(&reader.error);
  g_object_unref(reader.cancellable);
  g_object_unref(stream);
}

}  // namespace
