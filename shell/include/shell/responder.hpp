#pragma once
// The one answer path of every asynchronous call from the page (commands, page-API calls).
// A Responder may be copied to any thread and called from there; the answer is queued on the
// main thread's FIFO together with events, so answers and events reach the page in the order
// they were issued. The first resolve/reject wins; later calls are ignored.
#include <functional>
#include <memory>
#include <string>

#include "shell/json.hpp"

namespace shell {

class Responder {
 public:
  using Sink = std::function<void(bool ok, json payload)>;

  explicit Responder(Sink sink);

  void resolve(json value) const;
  void reject(std::string error) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace shell
