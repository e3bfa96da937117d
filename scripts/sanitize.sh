#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UndefinedBehaviorSanitizer in
# a build folder of its own and runs the whole test suite under them, GUI
# tests included, under a virtual display of its own (stopped at the end).
# Only our own code is built with the sanitizers (the third-party libraries
# are the system's); the reports they still make are suppressed through
# sanitize.supp, each with its reason. A report fails its test.
#
#   bash scripts/sanitize.sh [ctest arguments, e.g. -R Quadric]
#
# MOLVRA_SANITIZE_DIR     build folder (build-sanitize)
# MOLVRA_SANITIZE_JOBS    compile jobs (all cores); MOLVRA_HEAVY_JOBS the
#                         CGAL-heavy units compiled at a time (from the
#                         machine's memory; each needs 3-4 GB sanitized)
# MOLVRA_SANITIZE_TARGETS targets to build (all), e.g. "korvel_tests lib_core_tests"
# MOLVRA_SANITIZE_TESTS   test programs run side by side (all cores)
# MOLVRA_SKIP_BUILD=1     run the tests of the folder as it is
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE_DIR=$(pwd)
source scripts/processes.sh
source scripts/sanitizer_env.sh
BUILD_DIR=${MOLVRA_SANITIZE_DIR:-$SOURCE_DIR/build-sanitize}
JOBS=${MOLVRA_SANITIZE_JOBS:-$(nproc)}
TESTS=${MOLVRA_SANITIZE_TESTS:-$(nproc)}

if [ "${MOLVRA_SKIP_BUILD:-0}" != 1 ]; then
  # -O1 and line tables only: the sanitizers' usual choice, and half the
  # compile time of -O2 -g on the CGAL-heavy units.
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLVRA_SANITIZE=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DMOLVRA_BUILD_BENCHMARKS=OFF -DMOLVRA_HEAVY_JOBS="${MOLVRA_HEAVY_JOBS:-}" >/dev/null
  # Past ccache: sanitized objects are of no use to other builds and would
  # push theirs out of the cache.
  targets=()
  for target in ${MOLVRA_SANITIZE_TARGETS:-}; do targets+=(--target "$target"); done
  CCACHE_DISABLE=1 cmake --build "$BUILD_DIR" --parallel "$JOBS" "${targets[@]}"
fi
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)

# One suppression file, split by the sanitizer that reads each line.
molvra_sanitizer_environment "$SOURCE_DIR" "$BUILD_DIR/sanitize-suppressions"

molvra_stop_all_on_exit
molvra_start_virtual_display "$BUILD_DIR/xvfb-sanitize.log"
echo "Sanitized tests run on the virtual display $DISPLAY, $TESTS programs side by side"
molvra_keep_gl_driver
cd "$BUILD_DIR"
start=$(date +%s)
# The sanitizers make the geometry several times slower than a plain build.
molvra_start ctest --output-on-failure --parallel "$TESTS" --timeout 5400 "$@"
status=0
wait "$MOLVRA_LAST_PID" || status=$?
echo "Sanitized test run: $(( ($(date +%s) - start) / 60 )) minutes, status $status"
exit "$status"
