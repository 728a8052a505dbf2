#!/usr/bin/env bash
# Builds into build/:
#   scripts/build.sh         both programs with their resources, the native tests and benches
#   scripts/build.sh --app   only the two programs and their resources
# Under CI=true warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
tests=ON; targets=()
if [ "${1:-}" = "--app" ]; then tests=OFF; targets=(--target quillo quillo_runtime); fi
werror=OFF; [ "${CI:-}" = "true" ] && werror=ON
# Configure when nothing is configured yet or a wanted setting differs from the cached one.
if [ ! -f build/build.ninja ] \
  || ! grep -q "^QUILLO_BUILD_TESTS:BOOL=$tests$" build/CMakeCache.txt \
  || ! grep -q "^QUILLO_WERROR:BOOL=$werror$" build/CMakeCache.txt; then
  cmake --preset default -DQUILLO_BUILD_TESTS=$tests -DQUILLO_WERROR=$werror >/dev/null
fi
cmake --build --preset default "${targets[@]}"
