# Sourced by the script tests: a failure counter and the process test of
# the scripts themselves.

# The sanitizer run preloads the GL driver into what it starts, for the
# programs that draw; these tests start shell tools by the hundred, which
# need no driver and start ten times slower with it.
unset LD_PRELOAD
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
source "$(dirname "${BASH_SOURCE[0]}")/../processes.sh"
alive() { molvra_alive "$1"; }
