#!/usr/bin/env bash
# Configures and builds both programs with their embedded front ends into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/build.ninja ] || cmake --preset default >/dev/null
cmake --build --preset default
