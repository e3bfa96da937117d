# Sourced by run.sh and test.sh: starts helper processes in their own process
# groups, a virtual X display, and stops all of them again when the script
# ends, however it ends.

MOLVRA_STARTED_GROUPS=()

# molvra_start <command...>: runs the command in the background in a process
# group of its own (so its children go with it) and sets MOLVRA_LAST_PID.
# Output goes wherever the caller redirects the call.
molvra_start() {
  setsid "$@" &
  MOLVRA_LAST_PID=$!
  MOLVRA_STARTED_GROUPS+=("$MOLVRA_LAST_PID")
}

# True while the process runs (a zombie has ended).
molvra_alive() {
  local state
  state=$(sed -n 's/^[0-9]* (.*) \([A-Z]\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# Stops every process group started above, newest first: TERM, then, once
# its first process has ended or after five seconds, KILL for whatever is
# left in the group.
molvra_stop_all() {
  local i pid waited
  for ((i = ${#MOLVRA_STARTED_GROUPS[@]} - 1; i >= 0; i--)); do
    kill -TERM -- "-${MOLVRA_STARTED_GROUPS[i]}" 2>/dev/null || true
  done
  for pid in "${MOLVRA_STARTED_GROUPS[@]}"; do
    waited=0
    while molvra_alive "$pid" && [ "$waited" -lt 50 ]; do
      sleep 0.1
      waited=$((waited + 1))
    done
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  MOLVRA_STARTED_GROUPS=()
}

# molvra_servers_of_run <run>: the running case servers (molvra-caseserver)
# whose environment holds MOLVRA_TEST_RUN=<run>, one pid a line: the ones a
# test run started and left behind (a test's server inherits its marker).
molvra_servers_of_run() {
  local run=$1 dir pid
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [ "$(basename "$(readlink "$dir/exe" 2>/dev/null)")" = molvra-caseserver ] || continue
    molvra_alive "$pid" || continue
    if tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qxF "MOLVRA_TEST_RUN=$run"; then echo "$pid"; fi
  done
}

# Call once: stops everything on exit; TERM, INT and HUP end the script with
# the shell's usual status for them.
molvra_stop_all_on_exit() {
  trap 'molvra_stop_all' EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT
  trap 'exit 129' HUP
}

# The X socket names in use on this machine. Lock files in /tmp are not
# enough: processes with a /tmp of their own (sandboxes, containers sharing the
# network) do not see each other's locks, but they share the abstract socket
# "@/tmp/.X11-unix/X<n>" that X clients try first, so a display whose abstract
# socket belongs to another server would quietly reach that server.
molvra_x_sockets_in_use() {
  ss -xl 2>/dev/null | sed -n 's|.*@/tmp/.X11-unix/X\([0-9][0-9]*\) .*|\1|p' | sort -un
}

# molvra_start_virtual_display <log file>: starts Xvfb on a display number no
# other X server uses, waits until this very server holds the display's
# abstract socket (so every client reaches it), and exports DISPLAY. A start
# that loses a race for the number is retried on the next one.
molvra_start_virtual_display() {
  local log=$1 number=0 pid waited attempt inUse
  for attempt in $(seq 40); do
    inUse=$(molvra_x_sockets_in_use)
    while [ -e "/tmp/.X$number-lock" ] || echo "$inUse" | grep -qx "$number"; do
      number=$((number + 1))
    done
    # -noreset: a server resets when its last client leaves, and a client
    # connecting during the reset is dropped ("could not connect to display");
    # test programs come and go all the time.
    molvra_start Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp -noreset >"$log" 2>&1
    pid=$MOLVRA_LAST_PID
    waited=0
    while molvra_alive "$pid" && [ "$waited" -lt 100 ]; do
      if ss -xlp 2>/dev/null | grep -q "@/tmp/.X11-unix/X$number .*pid=$pid,"; then
        export DISPLAY=":$number"
        MOLVRA_DISPLAY_PID=$pid
        return 0
      fi
      sleep 0.1
      waited=$((waited + 1))
    done
    # Lost the number to another server, or it did not come up: next number.
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    number=$((number + 1))
  done
  echo "No virtual display could be started; the last log is $log:" >&2
  tail -n 20 "$log" >&2 || true
  return 1
}
