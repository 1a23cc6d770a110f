#!/usr/bin/env bash
# Makes the README's pictures under docs/ with the real tool under Xvfb and Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENRIK_BUILD_DIR:-$root/build}

bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" "$build"

out="$build/screenshots"
rm -rf "$out"
mkdir -p "$out"
source "$root/tools/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start "$build"
wine "$build/bin/fenrik_demo.exe" --screenshots "Z:${out//\//\\}"
for picture in tray-menu capture-rectangle-drag capture-freehand-drag capture-loupe-drag settings-dialog about-box; do
  cp "$out/$picture.png" "$root/docs/$picture.png"
done
echo "Pictures written to $root/docs"
