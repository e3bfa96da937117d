#!/usr/bin/env bash
# run_script_test.sh <build dir>: runs scripts/run.sh with a stand-in program
# (a script that starts a child of its own and sleeps) and checks that
#  - the program starts only once the case server answers, on a virtual
#    display when there is none, and the script says where the server log is
#    and which display it uses;
#  - after TERM to run.sh no process it started survives: server, virtual
#    display, program and the program's child;
#  - a server that cannot start means no program and a failure exit.
set -uo pipefail
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
BUILD_DIR=$(cd "$1" && pwd)
WORK=$(mktemp -d)
RUN_PID=""
cleanup() {
  # A failed check must not leave run.sh behind either.
  if [ -n "$RUN_PID" ]; then kill -TERM "$RUN_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
source "$SOURCE_DIR/scripts/tests/checks.sh"
# Every descendant of a process, from the parent links in /proc.
descendants() {
  local table frontier="$1" next pid ppid
  # "pid ppid" of every process; the name in parentheses may hold spaces.
  table=$(cat /proc/[0-9]*/stat 2>/dev/null | sed -n 's/^\([0-9]*\) (.*) [A-Z] \([0-9]*\) .*/\1 \2/p')
  while [ -n "$frontier" ]; do
    next=""
    while read -r pid ppid; do
      if echo "$frontier" | grep -qx "$ppid"; then
        echo "$pid"
        next+="$pid"$'\n'
      fi
    done <<<"$table"
    frontier=${next%$'\n'}
  done
}

cat >"$WORK/program.sh" <<'EOF'
#!/usr/bin/env bash
# Stand-in for the program: notes its display and a child, then waits.
sleep 300 &
echo "$$ $! ${DISPLAY:-}" >"$MOLVRA_TEST_STARTED.tmp"
mv "$MOLVRA_TEST_STARTED.tmp" "$MOLVRA_TEST_STARTED"
wait
EOF
chmod +x "$WORK/program.sh"

run_script() {
  env -u DISPLAY -u WAYLAND_DISPLAY MOLVRA_SKIP_BUILD=1 MOLVRA_BUILD_DIR="$BUILD_DIR" \
    MOLVRA_RUN_PROGRAM="$WORK/program.sh" MOLVRA_TEST_STARTED="$WORK/started" "$@" \
    bash "$SOURCE_DIR/scripts/run.sh" >"$WORK/out.txt" 2>&1 &
  RUN_PID=$!
}

# ---- the main path, ended by TERM ----
run_script MOLVRA_SERVER_PORT=0
for _ in $(seq 600); do
  [ -f "$WORK/started" ] && break
  alive "$RUN_PID" || break
  sleep 0.1
done
if [ ! -f "$WORK/started" ]; then
  fail "the stand-in program was not started"
  cat "$WORK/out.txt" >&2
else
  read -r programPid childPid programDisplay <"$WORK/started"
  grep -q "^Case server log: $BUILD_DIR/caseserver.log$" "$WORK/out.txt" || fail "no line naming the server log"
  grep -q "^Case server answers on 127.0.0.1:[0-9]*$" "$WORK/out.txt" || fail "the server was not seen answering"
  grep -q "runs on the virtual display $programDisplay " "$WORK/out.txt" || fail "the display was not named"
  case "$programDisplay" in :[0-9]*) ;; *) fail "the program got no virtual display ($programDisplay)" ;; esac
  started=$(descendants "$RUN_PID")
  for pid in "$programPid" "$childPid"; do
    echo "$started" | grep -qx "$pid" || fail "process $pid is not a descendant of run.sh"
  done
  [ "$(echo "$started" | wc -l)" -ge 4 ] || fail "expected server, display, program and child: $started"
  kill -TERM "$RUN_PID"
  for _ in $(seq 150); do
    alive "$RUN_PID" || break
    sleep 0.1
  done
  if alive "$RUN_PID"; then fail "run.sh did not end on TERM"; fi
  wait "$RUN_PID" 2>/dev/null
  RUN_PID=""
  for pid in $started; do
    if alive "$pid"; then
      fail "process $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline")) survived run.sh"
      kill -KILL "$pid" 2>/dev/null
    fi
  done
fi

# ---- a server that does not start: no program ----
rm -f "$WORK/started"
run_script MOLVRA_SERVER_PORT=70000
wait "$RUN_PID"
status=$?
RUN_PID=""
[ "$status" -ne 0 ] || fail "run.sh reported success although the server did not start"
[ ! -f "$WORK/started" ] || fail "the program was started without a server"
grep -q "did not start" "$WORK/out.txt" || fail "no message that the server did not start"

if [ "$failures" -ne 0 ]; then
  echo "--- run.sh output ---" >&2
  cat "$WORK/out.txt" >&2
  exit 1
fi
echo "run.sh stops what it started"
