#pragma once
// Tests that need something of the machine (an outside program, root) skip without it on a
// developer's machine. Under CI=true the install script has installed every such program and the
// run is root, so a missing one there is a failure: nothing passes by being skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace quillo::testing {
inline bool running_in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}
}  // namespace quillo::testing

#define QUILLO_REQUIRE(condition, what)                                                \
  do {                                                                                 \
    if (!(condition)) {                                                                \
      if (::quillo::testing::running_in_ci()) FAIL() << "required under CI: " << what; \
      GTEST_SKIP() << "needs " << what;                                                \
    }                                                                                  \
  } while (false)
