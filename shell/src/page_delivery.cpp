/*
 * Filters a batch in place, removing only answers whose page differs from the current one.
 */
#include "page_delivery.hpp"

namespace shell {

void drop_answers_to_other_pages(std::vector<PageDelivery>& batch, uint64_t current_page) {
  std::erase_if(batch, [current_page](const PageDelivery& d) {
    return d.kind == PageDelivery::Kind::Answer && d.page != current_page;
  });
}

}  // namespace shell
