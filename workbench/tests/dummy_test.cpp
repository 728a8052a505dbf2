/*
 * Passes whenever the build succeeds, so it checks that the dispatcher header compiles.
 */
#include <gtest/gtest.h>

#include "packaging/dispatcher.hpp"

TEST(Placeholder, Builds) { SUCCEED(); }
