#!/usr/bin/env bash
# web_pages_as_root_test.sh <build dir> <test name>: as root, a test that shows
# web pages passes through plain ctest, with nothing in the environment that
# switches the web engine's sandbox off (the test sets that itself).
set -uo pipefail
BUILD_DIR=$(cd "$1" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: nothing to check"
  exit 0
fi
cd "$BUILD_DIR"
env -u QTWEBENGINE_DISABLE_SANDBOX ctest --output-on-failure -R "^$2\$" 2>&1 | tail -n 20
exit "${PIPESTATUS[0]}"
