#!/usr/bin/env bash
# lib_stack_test.sh <cmake>: the stack check passes on lib/ as it is, and on a
# small tree it refuses an include that runs up, a folder missing from the
# list, and a README that lists nothing; an include down the stack passes.
set -uo pipefail
cmake=${1:-cmake}
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/checks.sh"
check() { "$cmake" -DLIB_DIR="$1" -P "$root/cmake/LibStackCheck.cmake" 2>&1; }

check "$root/lib" >/dev/null || fail "lib/ as it is does not pass"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/top" "$tree/bottom/tests"
printf '# lib\n\n1. `top` the upper folder\n2. `bottom` the lower folder\n' >"$tree/README.md"
printf '#include "bottom/Low.h"\n' >"$tree/top/High.cpp"
printf '#pragma once\n' >"$tree/bottom/Low.h"
printf '#include "top/High.h"\n' >"$tree/bottom/tests/low_test.cpp"
check "$tree" >/dev/null || fail "includes down the stack and from tests are refused"

printf '#pragma once\n#include "top/High.h"\n' >"$tree/bottom/Low.h"
out=$(check "$tree") && fail "an include up the stack passes"
grep -q 'bottom/Low.h: #include "top/High.h" (bottom stands below top)' <<<"$out" ||
  fail "the refusal does not name the include: $out"
printf '#pragma once\n' >"$tree/bottom/Low.h"

mkdir "$tree/side"
out=$(check "$tree") && fail "a folder missing from the stack passes"
grep -q 'lib/side is not in the stack' <<<"$out" || fail "the refusal does not name the folder: $out"
rmdir "$tree/side"

printf '# lib\n' >"$tree/README.md"
check "$tree" >/dev/null && fail "a README without a stack passes"

exit $((failures > 0))
