#!/usr/bin/env bash
# virtual_display_test.sh: several scripts starting their virtual display at
# the same moment (as parallel test runs on one machine do) each get a display
# of their own that accepts clients, and each display ends with its script.
set -uo pipefail
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$SOURCE_DIR/scripts/tests/checks.sh"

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
    # Hold it until every run has one, so that no number is free again.
    for _ in $(seq 300); do [ -e "$WORK/release" ] && break; sleep 0.1; done
  ) &
done
for _ in $(seq 300); do
  [ "$(ls "$WORK"/display-* 2>/dev/null | wc -l)" -ge "$runs" ] && break
  sleep 0.1
done
touch "$WORK/release"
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

# A server that this script cannot see through /tmp (no lock file, as from a
# process with a /tmp of its own) holds the abstract socket of the next free
# number: the display handed out must be another one, held by its own server.
abstract_in_use() { ss -xl | grep -q "@/tmp/.X11-unix/X$1 "; }
taken=0
while [ -e "/tmp/.X$taken-lock" ] || abstract_in_use "$taken"; do taken=$((taken + 1)); done
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind("\0/tmp/.X11-unix/X" + sys.argv[1])
s.listen(1)
time.sleep(30)
' "$taken" &
holder=$!
for _ in $(seq 50); do abstract_in_use "$taken" && break; sleep 0.1; done
(
  set -euo pipefail
  source "$SOURCE_DIR/scripts/processes.sh"
  molvra_stop_all_on_exit
  molvra_start_virtual_display "$WORK/xvfb-hidden.log"
  owner=no
  if ss -xlp | grep -q "@/tmp/.X11-unix/X${DISPLAY#:} .*pid=$MOLVRA_DISPLAY_PID,"; then owner=yes; fi
  echo "$DISPLAY $owner" >"$WORK/display-hidden"
)
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
if [ ! -s "$WORK/display-hidden" ]; then
  fail "no display beside a hidden server"
else
  read -r display owner <"$WORK/display-hidden"
  [ "$display" != ":$taken" ] || fail "handed out :$taken, whose socket another server holds"
  [ "$owner" = yes ] || fail "$display's socket is not held by its own server"
fi

# The display keeps its state when its last client leaves: a server that
# resets then drops whoever connects during the reset.
(
  set -euo pipefail
  source "$SOURCE_DIR/scripts/processes.sh"
  molvra_stop_all_on_exit
  molvra_start_virtual_display "$WORK/xvfb-reset.log"
  python3 "$SOURCE_DIR/scripts/tests/x11_root_property.py" "$DISPLAY" set kept
  python3 "$SOURCE_DIR/scripts/tests/x11_root_property.py" "$DISPLAY" get >"$WORK/property"
)
[ "$(cat "$WORK/property" 2>/dev/null)" = kept ] || fail "the display reset when its last client left"

[ "$failures" -eq 0 ] && echo "each run had a display of its own: ${displays[*]}"
exit $((failures != 0))
