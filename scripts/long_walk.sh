#!/usr/bin/env bash
# The long walk of a user's session, by hand: 5,000 random actions over the
# demo store's cases in one process, once for each seed given, under a virtual
# display of its own (stopped at the end). Each walk prints its seed, its
# figures (actions per minute, peak memory, the live heap at each return to
# the case list) and, on a failure, the actions that led there and the
# command that replays it.
#
#   bash scripts/long_walk.sh [seed ...]        (seeds 1 2 3 4 5 by default)
#
# MOLVRA_WALK_ACTIONS   actions per walk (5000)
# MOLVRA_WALK_BUILD     build folder holding bin/app_tests (build); the
#                       sanitizer build of scripts/sanitize.sh (build-sanitize)
#                       runs the walk under AddressSanitizer and
#                       UndefinedBehaviorSanitizer with its suppressions
# MOLVRA_WALK_LOGS      folder of the walks' logs (<build>/test-output/walk)
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE_DIR=$(pwd)
source scripts/processes.sh
source scripts/sanitizer_env.sh
BUILD_DIR=$(cd "${MOLVRA_WALK_BUILD:-build}" && pwd)
PROGRAM=$BUILD_DIR/bin/app_tests
[ -x "$PROGRAM" ] || { echo "no $PROGRAM: build app_tests first" >&2; exit 2; }
LOGS=${MOLVRA_WALK_LOGS:-$BUILD_DIR/test-output/walk}
mkdir -p "$LOGS"
export MOLVRA_WALK_ACTIONS=${MOLVRA_WALK_ACTIONS:-5000}
export MOLVRA_TEST_OUTPUT_DIR=$BUILD_DIR/test-output
export QTWEBENGINE_DISABLE_SANDBOX=$([ "$(id -u)" -eq 0 ] && echo 1 || echo 0)

if grep -q '^MOLVRA_SANITIZE:BOOL=ON' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  # The suppressions and options of scripts/sanitize.sh; a report ends the
  # walk with a failure.
  molvra_sanitizer_environment "$SOURCE_DIR" "$LOGS/suppressions"
  # The walk hunts state kept past its case, on the heap; the stack check
  # (the suite keeps it) made the geometry's deep recursions four times
  # slower, and a walk of 5,000 actions a night's work.
  export ASAN_OPTIONS=${ASAN_OPTIONS/detect_stack_use_after_return=1/detect_stack_use_after_return=0}
  SANITIZED=1
  echo "the walk runs under the sanitizers ($BUILD_DIR)"
fi

seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3 4 5)

molvra_stop_all_on_exit
molvra_start_virtual_display "$LOGS/xvfb-walk.log"
[ "${SANITIZED:-0}" != 1 ] || molvra_keep_gl_driver
failed=0
for seed in "${seeds[@]}"; do
  log=$LOGS/long-walk-$seed.log
  echo "walk on seed $seed, $MOLVRA_WALK_ACTIONS actions: $log"
  status=0
  MOLVRA_WALK_SEED=$seed molvra_start "$PROGRAM" --gtest_also_run_disabled_tests \
    --gtest_filter=ActionWalkTest.DISABLED_LongWalk >"$log" 2>&1
  wait "$MOLVRA_LAST_PID" || status=$?
  grep -E '^walk figures|^  known fault' "$log" || true
  if [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
    echo "seed $seed failed (status $status):"
    grep -E -A3 'Failure|replay:|ERROR: (Address|Undefined)|runtime error' "$log" | head -40 || true
  fi
done
echo "long walks: ${#seeds[@]} run, $failed failed"
[ "$failed" -eq 0 ]
