#include "handover/handover.hpp"

namespace quillo {

void setup_hook(shell::AppHandle&, const std::optional<std::string>&) {}
void on_second_instance(shell::AppHandle&, const std::vector<std::string>&, const std::string&) {}

}  // namespace quillo
