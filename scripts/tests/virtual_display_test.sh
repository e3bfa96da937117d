#!/usr/bin/env bash
# virtual_display_test.sh: several scripts starting their virtual display at
# the same moment (as parallel test runs on one machine do) each get a display
# of their own that accepts clients, and each display ends with its script.
set -uo pipefail
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
alive() {
  local state
  state=$(sed -n 's/^[0-9]* (.*) \([A-Z]\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

runs=4
for i in $(seq "$runs"); do
  (
    set -euo pipefail
    source "$SOURCE_DIR/scripts/processes.sh"
    molvra_stop_all_on_exit
    molvra_start_virtual_display "$WORK/xvfb-$i.log"
    answered=no
    if [ -S "/tmp/.X11-unix/X${DISPLAY#:}" ]; then answered=yes; fi
    echo "$DISPLAY $MOLVRA_DISPLAY_PID $answered" >"$WORK/display-$i"
    sleep 2  # hold it while the others start
  ) &
done
wait

displays=()
for i in $(seq "$runs"); do
  if [ ! -s "$WORK/display-$i" ]; then
    fail "run $i got no display"
    cat "$WORK/xvfb-$i.log" >&2 2>/dev/null
    continue
  fi
  read -r display pid answered <"$WORK/display-$i"
  displays+=("$display")
  [ "$answered" = yes ] || fail "$display did not accept clients when it was handed out"
  for _ in $(seq 50); do alive "$pid" || break; sleep 0.1; done
  if alive "$pid"; then
    fail "the server of $display (process $pid) outlived its script"
    kill -KILL "$pid" 2>/dev/null
  fi
done
distinct=$(printf '%s\n' "${displays[@]}" | sort -u | wc -l)
[ "$distinct" -eq "${#displays[@]}" ] || fail "two runs shared a display: ${displays[*]}"

[ "$failures" -eq 0 ] && echo "each run had a display of its own: ${displays[*]}"
exit $((failures != 0))
