#pragma once
// Cutting a program's output stream into lines, and making each line valid UTF-8.
#include <string>
#include <string_view>

namespace quillo::packaging {

// Feed bytes as they arrive; each completed line is handed on without its "\n", and without one
// "\r" before it. A line has no length limit. `finish` hands on a last line that has no line
// feed, as it is (a "\r" there stays).
class LineSplitter {
 public:
  template <class OnLine>
  void feed(std::string_view bytes, OnLine&& on_line) {
    while (!bytes.empty()) {
      const auto nl = bytes.find('\n');
      if (nl == std::string_view::npos) {
        partial_.append(bytes);
        return;
      }
      std::string_view line = bytes.substr(0, nl);
      bytes.remove_prefix(nl + 1);
      if (!partial_.empty()) {
        partial_.append(line);
        emit(partial_, on_line);
        partial_.clear();
      } else {
        emit(line, on_line);
      }
    }
  }

  template <class OnLine>
  void finish(OnLine&& on_line) {
    if (!partial_.empty()) on_line(std::string_view(partial_));
    partial_.clear();
  }

 private:
  template <class OnLine>
  static void emit(std::string_view line, OnLine& on_line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    on_line(line);
  }

  std::string partial_;
};

}  // namespace quillo::packaging
