#!/usr/bin/env bash
# run_script_test.sh <build dir>: runs scripts/run.sh with a stand-in program
# (a script that starts a child of its own and sleeps) and checks that
#  - the program starts only once the case server answers, on a virtual
#    display when there is none, and the script says where the server log is
#    and which display it uses;
#  - after TERM to run.sh no process it started survives: server, virtual
#    display, program and the program's child;
#  - a server that cannot start means no program and a failure exit;
#  - a program that restarts itself detached (as a language change does)
#    keeps the server and the display; run.sh ends with the restarted program,
#    closed or on TERM to run.sh, and leaves nothing behind.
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
# The chain of parents of a live process, read now: "pid (name) ppid" per line.
ancestry() {
  local pid=$1 line
  while [ -n "$pid" ] && [ "$pid" -gt 1 ] 2>/dev/null; do
    line=$(sed -n 's/^\([0-9]*\) (\(.*\)) [A-Za-z] \([0-9]*\) .*/\1 (\2) \3/p' "/proc/$pid/stat" 2>/dev/null) || line=""
    [ -n "$line" ] || { echo "$pid (ended)"; return; }
    echo "$line"
    pid=${line##* }
  done
}
# Whether run.sh is among the parents of a process; else says why.
started_by_run() {
  local chain
  chain=$(ancestry "$1")
  echo "$chain" | awk -v run="$RUN_PID" '$NF == run { found = 1 } END { exit !found }' && return 0
  fail "process $1 is not a descendant of run.sh ($RUN_PID); its parents: $(echo "$chain" | tr '\n' ';')"
}
# Those of the processes $2 whose command line starts with $1.
started_as() {
  local pid
  for pid in $2; do
    case "$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")" in "$1"*) echo "$pid" ;; esac
  done
}
survivors() {
  local pid
  for pid in "$@"; do
    if alive "$pid"; then
      fail "process $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline")) survived run.sh"
      kill -KILL "$pid" 2>/dev/null
    fi
  done
}
# True when an HTTP request on the port gets a status line back.
server_answers() {
  local status=""
  { exec 5<>"/dev/tcp/127.0.0.1/$1"; } 2>/dev/null || return 1
  printf 'GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&5 2>/dev/null || true
  read -r -t 2 status <&5 || true
  exec 5<&- 5>&-
  case "$status" in HTTP/1.*) return 0 ;; *) return 1 ;; esac
}

cat >"$WORK/program.sh" <<'EOF'
#!/usr/bin/env bash
# Stand-in for the program: notes its display, a child and its arguments,
# then waits until the file MOLVRA_TEST_QUIT appears. With MOLVRA_TEST_RESTART
# set, the first instance starts itself again the way a language change does
# (detached, in a session of its own, the same arguments), waits until the new
# one runs and ends; the restarted one notes itself once the first has ended.
if [ -n "${MOLVRA_TEST_RESTART:-}" ] && [ -z "${MOLVRA_TEST_RESTARTED:-}" ]; then
  echo "$$ $*" >"$MOLVRA_TEST_STARTED.first"
  MOLVRA_TEST_RESTARTED=$$ setsid "$0" "$@" </dev/null >/dev/null 2>&1 &
  while [ ! -e "$MOLVRA_TEST_STARTED.restarted" ]; do sleep 0.05; done
  exit 0
fi
if [ -n "${MOLVRA_TEST_RESTARTED:-}" ]; then
  echo "$$" >"$MOLVRA_TEST_STARTED.restarted"
  while [ -e "/proc/$MOLVRA_TEST_RESTARTED" ]; do sleep 0.1; done
  # Long enough for run.sh to have stopped everything, had it taken the
  # first instance's end for the end of the program.
  sleep 2
fi
sleep 300 &
child=$!
echo "$$ $child ${DISPLAY:-} $*" >"$MOLVRA_TEST_STARTED.tmp"
mv "$MOLVRA_TEST_STARTED.tmp" "$MOLVRA_TEST_STARTED"
# Also ends when the test's folder is gone, so that no stand-in outlives it.
while [ ! -e "$MOLVRA_TEST_QUIT" ] && [ -d "${MOLVRA_TEST_QUIT%/*}" ]; do sleep 0.1; done
kill "$child"
EOF
chmod +x "$WORK/program.sh"

run_script() {
  env -u DISPLAY -u WAYLAND_DISPLAY MOLVRA_SKIP_BUILD=1 MOLVRA_BUILD_DIR="$BUILD_DIR" \
    MOLVRA_RUN_PROGRAM="$WORK/program.sh" MOLVRA_TEST_STARTED="$WORK/started" MOLVRA_TEST_QUIT="$WORK/quit" "$@" \
    bash "$SOURCE_DIR/scripts/run.sh" --an-argument >"$WORK/out.txt" 2>&1 &
  RUN_PID=$!
}
wait_for_start() {
  for _ in $(seq 600); do
    [ -f "$WORK/started" ] && break
    alive "$RUN_PID" || break
    sleep 0.1
  done
}
# Waits up to 15 s for run.sh to end ($1 says when it should have); its exit
# status goes to RUN_STATUS.
wait_for_end() {
  for _ in $(seq 150); do
    alive "$RUN_PID" || break
    sleep 0.1
  done
  if alive "$RUN_PID"; then fail "run.sh did not end $1"; fi
  wait "$RUN_PID" 2>/dev/null
  RUN_STATUS=$?
  RUN_PID=""
}

# ---- the main path, ended by TERM ----
run_script MOLVRA_SERVER_PORT=0
wait_for_start
if [ ! -f "$WORK/started" ]; then
  fail "the stand-in program was not started"
  cat "$WORK/out.txt" >&2
else
  read -r programPid childPid programDisplay arguments <"$WORK/started"
  [ "$arguments" = --an-argument ] || fail "the program got the arguments '$arguments'"
  grep -q "^Case server log: $BUILD_DIR/caseserver.log$" "$WORK/out.txt" || fail "no line naming the server log"
  grep -q "^Case server answers on 127.0.0.1:[0-9]*$" "$WORK/out.txt" || fail "the server was not seen answering"
  grep -q "runs on the virtual display $programDisplay " "$WORK/out.txt" || fail "the display was not named"
  case "$programDisplay" in :[0-9]*) ;; *) fail "the program got no virtual display ($programDisplay)" ;; esac
  started=$(descendants "$RUN_PID")
  for pid in "$programPid" "$childPid"; do started_by_run "$pid"; done
  [ "$(echo "$started" | wc -l)" -ge 4 ] || fail "expected server, display, program and child: $started"
  kill -TERM "$RUN_PID"
  wait_for_end "on TERM"
  survivors $started "$programPid" "$childPid"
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

# ---- the program restarts itself once; then the restarted one is closed,
# or run.sh gets TERM ----
for ending in closed TERM; do
  rm -f "$WORK/started" "$WORK/started.first" "$WORK/started.restarted" "$WORK/quit"
  run_script MOLVRA_SERVER_PORT=0 MOLVRA_TEST_RESTART=1
  wait_for_start
  if [ ! -f "$WORK/started" ]; then
    fail "the restarted stand-in did not start (then $ending)"
    cat "$WORK/out.txt" >&2
    kill -TERM "$RUN_PID" 2>/dev/null
    wait_for_end "after a failed restart"
    # The restarted stand-in, left behind by run.sh.
    if [ -f "$WORK/started.restarted" ]; then kill -TERM "$(cat "$WORK/started.restarted")" 2>/dev/null; fi
    continue
  fi
  read -r firstPid firstArguments <"$WORK/started.first"
  read -r programPid childPid programDisplay arguments <"$WORK/started"
  [ "$arguments" = "$firstArguments" ] || fail "the restart got '$arguments', not '$firstArguments'"
  started=$(descendants "$RUN_PID")
  if echo "$started" | grep -qx "$programPid"; then fail "the restarted stand-in is not detached from run.sh"; fi
  display=$(started_as Xvfb "$started")
  server=$(started_as "$BUILD_DIR/bin/molvra-caseserver" "$started")
  port=$(sed -n 's/^Case server answers on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$WORK/out.txt")
  alive "$RUN_PID" || fail "run.sh ended with the first program process (then $ending)"
  { [ -n "$display" ] && alive "$display"; } || fail "the virtual display was stopped at the restart"
  molvra_x_sockets_in_use | grep -qx "${programDisplay#:}" || fail "no X server listens on $programDisplay after the restart"
  { [ -n "$server" ] && alive "$server"; } || fail "the case server was stopped at the restart"
  { [ -n "$port" ] && server_answers "$port"; } || fail "the case server does not answer after the restart"
  if [ "$ending" = closed ]; then
    touch "$WORK/quit"
    wait_for_end "when the restarted program was closed"
    [ "$RUN_STATUS" -eq 0 ] || fail "run.sh ended with $RUN_STATUS after the program was closed"
  else
    kill -TERM "$RUN_PID"
    wait_for_end "on TERM after the restart"
  fi
  survivors $started "$programPid" "$childPid"
done

if [ "$failures" -ne 0 ]; then
  echo "--- run.sh output ---" >&2
  cat "$WORK/out.txt" >&2
  exit 1
fi
echo "run.sh stops what it started, also after the program restarted itself"
