#!/usr/bin/env bash
# Sets up the machine, builds everything and starts the program. Without a
# display it runs under a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR=${MOLVRA_BUILD_DIR:-build}
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -n "${DISPLAY:-}" ]; then
  exec "$BUILD_DIR/bin/Molvra AI" "$@"
else
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD_DIR/bin/Molvra AI" "$@"
fi
