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
# MOLVRA_SANITIZE_DIR   build folder (build-sanitize)
# MOLVRA_SANITIZE_JOBS  compile jobs (4); MOLVRA_HEAVY_JOBS the CGAL-heavy
#                       units compiled at a time (1; each needs 3-4 GB here)
# MOLVRA_SANITIZE_TESTS test programs run side by side (4)
# MOLVRA_SKIP_BUILD=1   run the tests of the folder as it is
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE_DIR=$(pwd)
source scripts/processes.sh
BUILD_DIR=${MOLVRA_SANITIZE_DIR:-$SOURCE_DIR/build-sanitize}
JOBS=${MOLVRA_SANITIZE_JOBS:-4}
TESTS=${MOLVRA_SANITIZE_TESTS:-4}

if [ "${MOLVRA_SKIP_BUILD:-0}" != 1 ]; then
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOLVRA_SANITIZE=ON \
      -DMOLVRA_BUILD_BENCHMARKS=OFF -DMOLVRA_HEAVY_JOBS="${MOLVRA_HEAVY_JOBS:-1}"
  fi
  # Past ccache: sanitized objects are of no use to other builds and would
  # push theirs out of the cache.
  CCACHE_DISABLE=1 cmake --build "$BUILD_DIR" --parallel "$JOBS"
fi
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)

# One suppression file, split by the sanitizer that reads each line.
SUPPRESSIONS=$BUILD_DIR/sanitize-suppressions
mkdir -p "$SUPPRESSIONS"
grep -E '^leak:' sanitize.supp >"$SUPPRESSIONS/lsan.supp" || true
grep -E '^(undefined|null|alignment|vptr|function|shift|signed-integer-overflow|unsigned-integer-overflow|float-cast-overflow|float-divide-by-zero|integer-divide-by-zero|bounds|enum|bool|return|nonnull-attribute|returns-nonnull-attribute|vla-bound|object-size|pointer-overflow|implicit-[a-z-]*):' \
  sanitize.supp >"$SUPPRESSIONS/ubsan.supp" || true
grep -E '^(interceptor_name|interceptor_via_fun|interceptor_via_lib|odr_violation):' sanitize.supp \
  >"$SUPPRESSIONS/asan.supp" || true

# A report ends its program with a failure; leaks are checked at exit.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:suppressions=$SUPPRESSIONS/asan.supp"
export LSAN_OPTIONS="suppressions=$SUPPRESSIONS/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$SUPPRESSIONS/ubsan.supp"
# Mesa's software renderer draws with threads of its own; the web pages
# draw without a GPU.
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-gpu-compositing}"

molvra_stop_all_on_exit
molvra_start_virtual_display "$BUILD_DIR/xvfb-sanitize.log"
echo "Sanitized tests run on the virtual display $DISPLAY, $TESTS programs side by side"
cd "$BUILD_DIR"
start=$(date +%s)
# The sanitizers make the geometry several times slower than a plain build.
molvra_start ctest --output-on-failure --parallel "$TESTS" --timeout 5400 "$@"
status=0
wait "$MOLVRA_LAST_PID" || status=$?
echo "Sanitized test run: $(( ($(date +%s) - start) / 60 )) minutes, status $status"
exit "$status"
