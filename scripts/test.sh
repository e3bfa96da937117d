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

# Every process of this run carries the marker, so that the servers its tests
# started can be told from other runs' at the end.
export MOLVRA_TEST_RUN="test-$$-$(date +%s%N)"

molvra_stop_all_on_exit
molvra_start_virtual_display "$BUILD_DIR/xvfb-test.log"
echo "Tests run on the virtual display $DISPLAY"
cd "$BUILD_DIR"
# In the background, so that a signal reaches the traps at once.
molvra_start ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
status=0
wait "$MOLVRA_LAST_PID" || status=$?
# A test's case server ends with its test; one still running is a fault.
left=$(molvra_servers_of_run "$MOLVRA_TEST_RUN")
if [ -n "$left" ]; then
  echo "Case servers left running by the tests (now stopped): $(echo $left)" >&2
  kill -KILL $left 2>/dev/null || true
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
