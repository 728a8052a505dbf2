#pragma once
// One JSON type for the whole native side: objects keep their key order, so what we write
// (manifests, answers) reads back in the order it was built.
#include <nlohmann/json.hpp>

namespace shell {
using json = nlohmann::ordered_json;
}  // namespace shell
