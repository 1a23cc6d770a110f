#!/usr/bin/env bash
# Sets up, builds and runs the tool.
#   With a desktop (DISPLAY set): starts fenrik.exe under Wine on that desktop, in the project's
#   own Wine prefix (build/wineprefix-desktop).
#   Headless, or with --demo: runs the demo on a private X display and Wine desktop: a scene with a
#   picture and an address field, a rectangle and a freehand snip through the real tool, and writes
#   what they produced to build/demo-output (printed at the end). Exits 0 only when all of it is right.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENRIK_BUILD_DIR:-$root/build}
demo=0
if [ "${1:-}" = "--demo" ] || [ -z "${DISPLAY:-}" ]; then demo=1; fi

bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" "$build"

if [ "$demo" = 0 ]; then
  export WINEPREFIX="$build/wineprefix-desktop" WINEARCH=win32 WINEDEBUG=-all
  source "$root/tools/wine-env.sh"
  if [ ! -d "$WINEPREFIX" ]; then
    wineboot -i >/dev/null 2>&1
    wine_prefix_add_marlett "$WINEPREFIX"
  fi
  echo "Fenrik is in the tray of this desktop: F11 or a click on its icon snips."
  exec wine "$build/bin/fenrik.exe"
fi

out="$build/demo-output"
rm -rf "$out"
mkdir -p "$out"
source "$root/tools/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start "$build"
status=0
wine "$build/bin/fenrik_demo.exe" "Z:${out//\//\\}" || status=$?
echo "Demo results: $out"
exit $status
