#!/usr/bin/env bash
# Configures and builds everything into ${MOLVRA_BUILD_DIR:-build}.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${MOLVRA_BUILD_DIR:-build}
# Let ccache reuse objects between checkouts in different folders.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# A CGAL-heavy unit needs about 2.5 GB to compile: as many of them at a time
# as the memory holds (cmake/MolvraJobPools.cmake), at least one.
HEAVY_JOBS=$(awk '/^MemTotal:/ { n = int($2 / (2560 * 1024)); print (n < 1 ? 1 : n) }' /proc/meminfo 2>/dev/null || true)
HEAVY_ARG=()
if [ -n "$HEAVY_JOBS" ]; then HEAVY_ARG=(-DMOLVRA_HEAVY_JOBS="$HEAVY_JOBS"); fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja "${HEAVY_ARG[@]}" ${MOLVRA_CMAKE_ARGS:-}
elif [ -n "$HEAVY_JOBS" ] && ! grep -qx "MOLVRA_HEAVY_JOBS:STRING=$HEAVY_JOBS" "$BUILD_DIR/CMakeCache.txt"; then
  cmake -S . -B "$BUILD_DIR" "${HEAVY_ARG[@]}"
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
