#!/usr/bin/env bash
# Runs every benchmark (bench/) against the built programs and ends with each ratio and its goal.
#   scripts/bench.sh [name ...]   only the named ones (startup, startup-stored, library, render, bridge,
#                                 workbench-render, packaging, build-runner)
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8 LANGUAGE=
scripts/build.sh >/dev/null
export QUILLO_BUILD_DIR="$PWD/build"

declare -A BENCHES=(
  [startup]="node bench/startup.mjs --canvases 1000"
  [startup-stored]="env BENCH_ONLY=workbench,app,hello node bench/startup.mjs --canvases 1000 --stored"
  [library]="node bench/workspace-library.mjs"
  [render]="node bench/pipeline-render-webview.mjs"
  [bridge]="node bench/bridge-render.mjs"
  [workbench-render]="node bench/workbench-render-webview.mjs"
  [packaging]="node bench/packaging-build.mjs"
  [build-runner]="node bench/build-runner.mjs"
)
ORDER=(startup startup-stored library render bridge workbench-render packaging build-runner)
[ $# -gt 0 ] && ORDER=("$@")

out=$(mktemp); trap 'rm -f "$out"' EXIT
for name in "${ORDER[@]}"; do
  cmd=${BENCHES[$name]:?"unknown bench $name"}
  echo "== $name"
  # The programs under test need an X server and a session bus of their own.
  xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- $cmd 2>&1 | tee -a "$out"
done
echo "== ratios and goals"
grep -iE 'ratio|goal' "$out" | grep -v '^dbus-daemon' || echo "(no ratios printed)"
