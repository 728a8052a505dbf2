#pragma once
// A memory input stream for scheme responses. WebKit reads a response in 8 KB pieces, asking
// for the next from the callback of the last; a plain memory stream completes each read in a
// later main-loop iteration, so a 3 MB script took 400 iterations, each behind whatever else
// the main loop had to do. This stream completes reads in the call, a bounded number in a row.
#include <gio/gio.h>

namespace shell {

// A new stream over `bytes` (the stream holds its own reference).
GInputStream* eager_memory_stream_new(GBytes* bytes);

}  // namespace shell
