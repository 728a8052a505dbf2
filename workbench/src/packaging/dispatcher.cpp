#include "packaging/dispatcher.hpp"

namespace quillo::packaging {

void dispatch(shell::AppHandle&, BuildAbort&, const std::string& command, const shell::json&,
              shell::Responder reply) {
  reply.reject("command " + command + " not found");
}

}  // namespace quillo::packaging
