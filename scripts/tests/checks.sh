# Sourced by the script tests: a failure counter and the process test of
# the scripts themselves.
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
source "$(dirname "${BASH_SOURCE[0]}")/../processes.sh"
alive() { molvra_alive "$1"; }
