#!/usr/bin/env bash
# The native tests built with AddressSanitizer and UBSan (preset "test", build-test/).
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF; [ "${CI:-}" = "true" ] && werror=ON
[ -f build-test/build.ninja ] || cmake --preset test -DQUILLO_WERROR=$werror >/dev/null
cmake --build --preset test
# JavaScriptCore (the bridge script's test runs the real script in it) is not built with the
# sanitizers; reports from inside it are its own.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizer-suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/sanitizer-suppressions/ubsan.supp"
ctest --preset test -j "$(nproc)"
