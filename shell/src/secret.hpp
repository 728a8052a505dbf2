#pragma once
// The per-launch secret that bridge messages and local-file URLs carry, so that only the
// workbench's top-level page (which alone is given it) can use either.
#include <string>
#include <string_view>

namespace shell {

// 32 random bytes from the kernel, as 64 hex digits.
std::string make_secret();

// Compares in time independent of where the texts differ.
bool secrets_equal(std::string_view a, std::string_view b);

}  // namespace shell
