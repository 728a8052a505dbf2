#!/usr/bin/env bash
# Installs what is missing, builds, and runs every check and test layer: lint and format, native
# tests (CTest, and again under AddressSanitizer + UBSan), type check, front-end unit tests
# (Vitest), page tests (headless Chromium), end-to-end tests (WebKitWebDriver under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
# Tests read programs' texts: one locale for all of them.
export LC_ALL=C.UTF-8 LANGUAGE=
scripts/install-deps.sh
scripts/build.sh

status=0
run() { echo "== $1"; shift; "$@" || status=1; }

run "lint" npm run --silent lint
run "C++ format" scripts/check-format.sh
run "native tests" ctest --preset default -j "$(nproc)"
run "native tests under sanitizers" scripts/test-sanitized.sh
run "type check" npm run --silent typecheck
run "front-end unit tests" npx vitest run --project unit
run "page tests" npx vitest run --project page
run "end-to-end tests" tests/e2e/run.sh
exit $status
