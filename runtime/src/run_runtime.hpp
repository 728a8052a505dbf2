#pragma once

namespace quillo_runtime {

// The packaged-app runtime's entry: manifest beside the executable, per-app profile, window.
int run_runtime(int argc, char** argv);

}  // namespace quillo_runtime
