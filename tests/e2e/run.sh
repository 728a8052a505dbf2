#!/usr/bin/env bash
# End-to-end tests of the real programs: an X server of our own (Xvfb) and WebKitWebDriver
# driving build/workbench/quillo and build/runtime/quillo_runtime.
set -euo pipefail
cd "$(dirname "$0")/../.."
export QUILLO_BUILD_DIR="${QUILLO_BUILD_DIR:-$PWD/build}"
# A session bus of its own keeps GTK from reaching for the desktop's.
exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- npx vitest run --config tests/e2e/vitest.config.ts "$@"
