#!/usr/bin/env bash
# Sets up, builds and starts the tray tool under Wine on a private desktop of its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENRIK_BUILD_DIR:-$root/build}

bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" "$build"

source "$root/tools/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start "$build"
echo "Fenrik runs on display $DISPLAY; press Ctrl+C to stop."
wine "$build/bin/fenrik.exe"
