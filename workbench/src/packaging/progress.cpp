#include "packaging/progress.hpp"

namespace quillo::packaging {

void emit_progress(shell::AppHandle& app, std::string_view phase, std::string_view stream, std::string_view line) {
  shell::json payload = shell::json::object();
  auto& members = payload.get_ref<shell::json::object_t&>();
  members.reserve(3);  // one allocation per event: a step may print hundreds of thousands of lines
  members.emplace("phase", phase);
  members.emplace("stream", stream);
  members.emplace("line", line);
  try {
    app.emit("build_progress", payload);
  } catch (...) {
    // A page that is gone or a window that closed: the build goes on without it.
  }
}

}  // namespace quillo::packaging
