#!/usr/bin/env bash
# heavy_pool_test.sh <build dir>: the units that include CGAL's mesh
# processing compile in the memory-sized pool, and the pool has a depth.
set -uo pipefail
BUILD_DIR=$1
failures=0
depth=$(awk '/^pool molvra_heavy$/ { getline; if ($1 == "depth") print $3 }' "$BUILD_DIR/CMakeFiles/rules.ninja")
if ! [ "${depth:-0}" -ge 1 ] 2>/dev/null; then
  echo "FAILED: no pool molvra_heavy with a depth in rules.ninja" >&2
  failures=$((failures + 1))
fi
for unit in CPolydataRepair.cpp SyntheticScans.cpp; do
  # The compile edge of the unit and its indented variables up to the next edge.
  pool=$(awk -v unit="/$unit.o:" '
    /^build / { inside = index($0, unit) > 0; next }
    inside && /^  pool = / { print $3; exit }' "$BUILD_DIR/build.ninja")
  if [ "$pool" != molvra_heavy ]; then
    echo "FAILED: $unit compiles in pool '${pool:-<none>}', not molvra_heavy" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "CGAL-heavy units share a pool of depth $depth"
exit $((failures != 0))
