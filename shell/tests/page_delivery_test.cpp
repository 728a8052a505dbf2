/*
 * Checks that drop_answers_to_other_pages() removes the answers whose page number differs from the
 * given one and leaves events and the remaining answers in their order.
 */
#include "page_delivery.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::PageDelivery;

PageDelivery event(int n) { return {PageDelivery::Kind::Event, 0, true, "e", n, 0}; }
PageDelivery answer(uint64_t id, uint64_t page) { return {PageDelivery::Kind::Answer, id, true, "", nullptr, page}; }

// Turns a batch into short text to compare: answer(1, 2) followed by event(1) becomes "a1 e1". The
// page number is left out.
std::string describe(const std::vector<PageDelivery>& batch) {
  std::string out;
  for (const auto& d : batch) {
    if (!out.empty()) out += ' ';
    out += d.kind == PageDelivery::Kind::Event ? "e" + d.payload.dump() : "a" + std::to_string(d.id);
  }
  return out;
}

TEST(DropAnswersToOtherPages, KeepsEventsAndTheCurrentPagesAnswersInOrder) {
  struct Case {
    const char* name;
    std::vector<PageDelivery> batch;
    uint64_t page;
    std::string kept;
  };
  const Case cases[] = {
      {"nothing", {}, 2, ""},
      {"current page only", {answer(1, 2), event(1), answer(2, 2)}, 2, "a1 e1 a2"},
      {"an earlier page's answer", {event(1), answer(7, 1), event(2), answer(1, 2)}, 2, "e1 e2 a1"},
      {"events of any time stay", {event(1), event(2)}, 5, "e1 e2"},
      {"only stale answers", {answer(1, 1), answer(2, 1)}, 2, ""},
  };
  // Copied, not referenced: the function edits the batch in place and the table is const.
  for (auto c : cases) {
    shell::drop_answers_to_other_pages(c.batch, c.page);
    EXPECT_EQ(describe(c.batch), c.kept) << c.name;
  }
}

}  // namespace
