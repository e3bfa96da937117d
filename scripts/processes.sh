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

# Call once: stops everything on exit; TERM, INT and HUP end the script with
# the shell's usual status for them.
molvra_stop_all_on_exit() {
  trap 'molvra_stop_all' EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT
  trap 'exit 129' HUP
}

# molvra_start_virtual_display <log file>: starts Xvfb on a display number the
# server picks itself (-displayfd, so no other display can take it between a
# guess and the start), waits until it accepts clients (Xvfb writes the number
# only then) and exports DISPLAY.
molvra_start_virtual_display() {
  local log=$1 numberFile number waited=0
  numberFile=$(mktemp)
  molvra_start Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$numberFile" >"$log" 2>&1
  local pid=$MOLVRA_LAST_PID
  while ! grep -q '^[0-9][0-9]*$' "$numberFile" 2>/dev/null; do
    if ! molvra_alive "$pid" || [ "$waited" -ge 300 ]; then
      rm -f "$numberFile"
      echo "The virtual display did not start; its log is $log:" >&2
      tail -n 20 "$log" >&2 || true
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  number=$(head -n 1 "$numberFile")
  rm -f "$numberFile"
  if ! molvra_alive "$pid"; then
    echo "The virtual display :$number ended at once; its log is $log" >&2
    return 1
  fi
  export DISPLAY=":$number"
  MOLVRA_DISPLAY_PID=$pid
}
