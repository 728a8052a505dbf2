#pragma once
// Page-API calls a program makes itself as it starts, before its page has loaded: the page's
// first call with the same command and equal arguments takes the result (or waits for it)
// instead of doing the work again, while the result is fresh. Pure bookkeeping; the caller runs
// the calls.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "shell/json.hpp"
#include "shell/responder.hpp"

namespace shell {

class EarlyCalls {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a result stands for the page's call; a later call does the work afresh.
  static constexpr std::chrono::seconds kFresh{10};

  // Before any other use: one call under way, started at `started`. Its result goes to the
  // returned responder, from any thread.
  Responder add(std::string command, json args, Clock::time_point started);

  // Whether an early call answers this one; `reply` is then answered now, or when it is done.
  bool take(const std::string& command, const json& args, const Responder& reply, Clock::time_point now);

  // No call is answered from here any more; results not taken are let go.
  void end();

 private:
  struct Run;
  std::vector<std::shared_ptr<Run>> runs_;
};

}  // namespace shell
