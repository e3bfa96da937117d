#!/usr/bin/env bash
# needed_libraries_test.sh <shared object> <library name>...: fails when the
# shared object names any of the libraries among those it needs.
set -euo pipefail
object=$1
shift
needed=$(readelf -d "$object" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ -z "$needed" ]; then
  echo "no needed library read from $object"
  exit 1
fi
status=0
for name in "$@"; do
  if grep -q "^$name\.so" <<<"$needed"; then
    echo "$object needs $name"
    status=1
  fi
done
exit "$status"
