#!/usr/bin/env bash
# Sets up the machine, builds everything, starts the local demo case server
# (loopback, port 8086, the sample store) and then the program, whose shipped
# settings point at that server. Without a display it runs under a virtual one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR=${MOLVRA_BUILD_DIR:-build}
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

"$BUILD_DIR/bin/molvra-caseserver" --port 8086 --demo > "$BUILD_DIR/caseserver.log" 2>&1 &
SERVER_PID=$!
trap 'kill "$SERVER_PID" 2>/dev/null || true' EXIT

if [ -n "${DISPLAY:-}" ]; then
  "$BUILD_DIR/bin/Molvra AI" "$@"
else
  xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD_DIR/bin/Molvra AI" "$@"
fi
