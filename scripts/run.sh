#!/usr/bin/env bash
# Sets up the machine, builds everything, starts the local demo case server
# (loopback, port 8086, its web pages on 2084, the sample store) and then the
# program, whose shipped
# settings point at that server. Without a display it runs under a virtual one.
# The program restarts itself after a language change: the script lasts until
# the last process of the program has ended, and whatever it started stops
# when it ends, also on Ctrl-C or TERM.
#   MOLVRA_SKIP_BUILD=1     skip set-up and build (an existing build is used)
#   MOLVRA_SERVER_PORT=N    another port for the server (0: a free one)
#   MOLVRA_PAGES_PORT=N     another port for its web pages (Setting/pagesPort)
#   MOLVRA_RUN_PROGRAM=FILE start this instead of the program (tests use it)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/processes.sh
if [ "${MOLVRA_SKIP_BUILD:-0}" != 1 ]; then
  bash scripts/setup.sh
  bash scripts/build.sh
fi
BUILD_DIR=$(cd "${MOLVRA_BUILD_DIR:-build}" && pwd)
PROGRAM=${MOLVRA_RUN_PROGRAM:-$BUILD_DIR/bin/Molvra AI}
PORT=${MOLVRA_SERVER_PORT:-8086}
SERVER_LOG=$BUILD_DIR/caseserver.log
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

molvra_stop_all_on_exit

# The program's processes carry this run's mark in their environment: a
# restart (language change, updater) starts them detached, in a session of
# their own, so neither the process group nor the parent link finds them.
RUN_MARK="MOLVRA_RUN_MARK=$$-$(date +%s%N)"
program_processes() {
  local files
  # Other users' processes cannot be read: grep then fails, the list holds.
  files=$(grep -lzxF "$RUN_MARK" /proc/[0-9]*/environ 2>/dev/null) || true
  echo "$files" | sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p'
}
# TERM to every process of the program, KILL to those left after five seconds.
stop_program() {
  local pids waited=0
  pids=$(program_processes)
  [ -n "$pids" ] || return 0
  kill -TERM $pids 2>/dev/null || true
  while [ -n "$(program_processes)" ] && [ "$waited" -lt 50 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  pids=$(program_processes)
  if [ -n "$pids" ]; then kill -KILL $pids 2>/dev/null || true; fi
}
trap 'stop_program; molvra_stop_all' EXIT

# The server prints "listening on <scheme>://127.0.0.1:<port>" once it is bound;
# it answers when an HTTP request over that port gets a status line back.
server_answers() {
  local port=$1 status=""
  { exec 5<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null || return 1
  printf 'GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&5 2>/dev/null || true
  read -r -t 2 status <&5 || true
  exec 5<&- 5>&-
  case "$status" in HTTP/1.*) return 0 ;; *) return 1 ;; esac
}

# The generated demo store (sample store and the two sample cases); the
# sources' sample store alone when it was not built.
STORE=$BUILD_DIR/demo-store
if [ -f "$STORE/cases.json" ]; then STORE_ARGS=(--store "$STORE"); else STORE_ARGS=(--demo); fi
molvra_start "$BUILD_DIR/bin/molvra-caseserver" --port "$PORT" --pages-port "${MOLVRA_PAGES_PORT:-2084}" "${STORE_ARGS[@]}" >"$SERVER_LOG" 2>&1
SERVER_PID=$MOLVRA_LAST_PID
echo "Case server log: $SERVER_LOG"
waited=0
while :; do
  if ! molvra_alive "$SERVER_PID"; then
    echo "The case server did not start:" >&2
    tail -n 20 "$SERVER_LOG" >&2 || true
    exit 1
  fi
  listening=$(sed -n 's|^listening on [a-z]*://127\.0\.0\.1:\([0-9][0-9]*\)$|\1|p' "$SERVER_LOG" | head -n 1)
  if [ -n "$listening" ] && server_answers "$listening"; then break; fi
  if [ "$waited" -ge 300 ]; then
    echo "The case server does not answer after 30 s; its log is $SERVER_LOG" >&2
    exit 1
  fi
  sleep 0.1
  waited=$((waited + 1))
done
echo "Case server answers on 127.0.0.1:$listening"

if [ -z "${DISPLAY:-}" ]; then
  molvra_start_virtual_display "$BUILD_DIR/xvfb-run.log"
  echo "No display: the program runs on the virtual display $DISPLAY (log $BUILD_DIR/xvfb-run.log)"
  # The virtual display draws with a software renderer, on which the web
  # pages' GPU compositing leaves their content blank on screen.
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --disable-gpu-compositing}"
fi

# In the background, so that a signal reaches the traps at once.
molvra_start env "$RUN_MARK" "$PROGRAM" "$@"
status=0
wait "$MOLVRA_LAST_PID" || status=$?
# A restarted program keeps the server and the display until it ends too.
while [ -n "$(program_processes)" ]; do
  sleep 0.5 &
  wait $! || true
done
exit "$status"
