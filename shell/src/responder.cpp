/*
 * The first resolve or reject, from whichever thread, flips the shared atomic flag and calls the
 * sink; every later answer is dropped without an error.
 */
#include "shell/responder.hpp"

#include <atomic>

namespace shell {

struct Responder::State {
  Sink sink;
  std::atomic<bool> answered{false};
};

Responder::Responder(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void Responder::resolve(json value) const {
  if (!state_->answered.exchange(true)) state_->sink(true, std::move(value));
}

void Responder::reject(std::string error) const {
  if (!state_->answered.exchange(true)) state_->sink(false, json(std::move(error)));
}

}  // namespace shell
