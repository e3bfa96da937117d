#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under a virtual
# X display of its own (the 3-D view and the windows need one), which it stops
# again when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/processes.sh
bash scripts/setup.sh
bash scripts/build.sh
BUILD_DIR=$(cd "${MOLVRA_BUILD_DIR:-build}" && pwd)
export QTWEBENGINE_DISABLE_SANDBOX=$([ "$(id -u)" -eq 0 ] && echo 1 || echo 0)

molvra_stop_all_on_exit
molvra_start_virtual_display "$BUILD_DIR/xvfb-test.log"
echo "Tests run on the virtual display $DISPLAY"
cd "$BUILD_DIR"
# In the background, so that a signal reaches the traps at once.
molvra_start ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
status=0
wait "$MOLVRA_LAST_PID" || status=$?
exit "$status"
