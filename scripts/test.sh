#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test layer:
# native (CTest), front-end unit (Vitest), page (headless Chromium), end-to-end (WebKitWebDriver).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

status=0
run() { echo "== $1"; shift; "$@" || status=1; }

run "native tests" ctest --preset default -j "$(nproc)"
run "type check" npm run --silent typecheck
run "front-end unit tests" npx vitest run --project unit
run "page tests" npx vitest run --project page
if [ -f tests/e2e/run.sh ]; then
  run "end-to-end tests" tests/e2e/run.sh
fi
exit $status
