#!/usr/bin/env bash
# Installs what is missing on Debian 12, quietly when nothing is.
#   scripts/install-deps.sh          what building, running and testing need
#   scripts/install-deps.sh --app    what building and running the two programs need
# A non-root user needs sudo for the apt packages.
set -euo pipefail
cd "$(dirname "$0")/.."

# Building and running.
APP_PACKAGES=(
  build-essential cmake ninja-build pkg-config  # compilers, cmake, ninja, pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libbrotli-dev
  nsis                          # makensis, run by the packaging flow
  shared-mime-info              # update-mime-database (file types)
  desktop-file-utils            # update-desktop-database (file types)
  nodejs npm                    # builds the front ends
)
# Everything the test command runs besides.
TEST_PACKAGES=(
  libgtest-dev                  # native tests
  xvfb xauth                    # xvfb-run, the X server of the end-to-end tests
  dbus-daemon                   # dbus-run-session, their session bus
  webkit2gtk-driver             # WebKitWebDriver
  p7zip-full                    # 7z, lists and unpacks built installers
  chromium                      # the page tests' browser
  xdg-utils libfile-mimeinfo-perl  # xdg-mime and the mimetype program it asks
  libglib2.0-bin                # gio (file-type tests)
  poppler-utils                 # pdfinfo (PDF export tests)
  clang-format                  # C++ format check
)

packages=("${APP_PACKAGES[@]}")
[ "${1:-}" = "--app" ] || packages+=("${TEST_PACKAGES[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A machine that ships its own Node.js (not Debian's package) keeps it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
read -r -a missing <<<"${missing[*]:-}"
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The locked tools (Vite, its React plugin) need Node.js 20.19 or newer; Debian 12's own is 18.
required_node="$(node -p 'require("./package.json").engines.node')"
if ! node -e '
  const [maj, min] = process.versions.node.split(".").map(Number);
  process.exit((maj === 20 && min >= 19) || (maj === 22 && min >= 12) || maj >= 23 ? 0 : 1);'; then
  echo "Node.js $required_node is needed (found $(node --version))." >&2
  echo "Install a newer Node.js (for example from your distribution's backports or the Node.js" >&2
  echo "project's Debian packages), then run this again." >&2
  exit 1
fi

# npm packages, exactly as locked; skipped while node_modules matches the lock file.
lock_hash=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ "$(cat node_modules/.quillo-lock-hash 2>/dev/null)" != "$lock_hash" ]; then
  npm ci --no-audit --no-fund --loglevel=error
  echo "$lock_hash" > node_modules/.quillo-lock-hash
fi
