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

# Each step's output is kept too: a CI log shows only its last lines, so a failed step's own
# last lines are printed again at the end.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
failed=() failed_logs=()
run() {
  local name=$1 log
  log=$(mktemp -p "$logs")
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$log" || { failed+=("$name"); failed_logs+=("$log"); }
}

run "lint" npm run --silent lint
run "C++ format" scripts/check-format.sh
run "native tests" ctest --preset default -j "$(nproc)"
run "native tests under sanitizers" scripts/test-sanitized.sh
run "type check" npm run --silent typecheck
run "front-end unit tests" npx vitest run --project unit
run "page tests" npx vitest run --project page
run "end-to-end tests" tests/e2e/run.sh
if ((${#failed[@]})); then
  for i in "${!failed[@]}"; do
    echo "== ${failed[$i]} failed; its last lines:"
    tail -n 60 "${failed_logs[$i]}"
  done
  printf '== failed: %s\n' "${failed[@]}"
  exit 1
fi
echo "== all steps passed"
