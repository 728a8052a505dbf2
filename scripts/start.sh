#!/usr/bin/env bash
# Installs what is missing, builds the two programs, and starts the workbench.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --app
scripts/build.sh --app
exec build/workbench/quillo "$@"
