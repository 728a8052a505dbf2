#pragma once
// A value or the error text that takes its place; build commands answer with one or the other.
#include <string>
#include <utility>
#include <variant>

namespace quillo::packaging {

struct Error {
  std::string text;
};

template <class T>
using Result = std::variant<T, Error>;

template <class T>
bool failed(const Result<T>& r) {
  return std::holds_alternative<Error>(r);
}
template <class T>
const std::string& error_of(const Result<T>& r) {
  return std::get<Error>(r).text;
}

}  // namespace quillo::packaging
