#!/usr/bin/env bash
# Builds the tool and both packages for users into the build tree's packages/ folder:
# fenrik-<version>-win32.zip and the NSIS installer fenrik-<version>-win32-setup.exe.
# Usage: tools/package.sh [BUILD_DIR]   (default: build/ beside the sources)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${FENRIK_BUILD_DIR:-$root/build}}
bash "$root/tools/build.sh" "$build"
cmake --build "$build" --target packages
