#!/usr/bin/env bash
# Runs one Windows program under Wine in the build tree's prefix and passes its exit code on.
# ctest uses it as the cross-compiling emulator; the test script sets WINEPREFIX and DISPLAY.
set -u
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine-run: WINEPREFIX is not set" >&2
  exit 2
fi
exec wine "$@"
