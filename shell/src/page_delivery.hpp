#pragma once
// What of a batch of answers and events may reach the current page.
#include <cstdint>
#include <vector>

#include "bridge_protocol.hpp"

namespace shell {

// Drops answers to calls of an earlier load of the page: call ids restart with each load, so
// such an answer would settle one of the new page's calls. Events stay, in order.
void drop_answers_to_other_pages(std::vector<PageDelivery>& batch, uint64_t current_page);

}  // namespace shell
