#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under a virtual
# X display (the 3-D view and the windows need one).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR=${MOLVRA_BUILD_DIR:-build}
export QTWEBENGINE_DISABLE_SANDBOX=$([ "$(id -u)" -eq 0 ] && echo 1 || echo 0)
cd "$BUILD_DIR"
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
