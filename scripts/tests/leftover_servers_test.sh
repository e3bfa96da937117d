#!/usr/bin/env bash
# leftover_servers_test.sh: the test command's end check finds the case
# servers its own run left running, and only those: not another run's, not
# another program with the marker, not a server that has ended.
set -uo pipefail
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null
  done
  rm -rf "$WORK"
}
trap cleanup EXIT
source "$SOURCE_DIR/scripts/tests/checks.sh"

# Stand-ins: a program named as the server, and one that is not.
cp "$(command -v sleep)" "$WORK/molvra-caseserver"
cp "$(command -v sleep)" "$WORK/other-program"
start() {  # start <run> <program>: sets STARTED
  MOLVRA_TEST_RUN=$1 "$WORK/$2" 300 >/dev/null 2>&1 &
  STARTED=$!
  PIDS+=("$STARTED")
}
start "run-a" molvra-caseserver
mine=$STARTED
start "run-b" molvra-caseserver
theirs=$STARTED
start "run-a" other-program
other=$STARTED
start "run-a" molvra-caseserver
kill -KILL "$STARTED"
wait "$STARTED" 2>/dev/null
sleep 0.2

found=$(molvra_servers_of_run "run-a")
[ "$found" = "$mine" ] || fail "run-a's servers: expected $mine, found '$found'"
found=$(molvra_servers_of_run "run-b")
[ "$found" = "$theirs" ] || fail "run-b's servers: expected $theirs, found '$found'"
[ -z "$(molvra_servers_of_run "run-c")" ] || fail "a run without servers found some"
[ -n "$other" ] || fail "no stand-in program"

[ "$failures" -eq 0 ] && echo "ok" || exit 1
