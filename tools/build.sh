#!/usr/bin/env bash
# Configures and builds the tool and its tests for 32-bit Windows into the build tree.
# Usage: tools/build.sh [BUILD_DIR]   (default: build/ beside the sources)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${FENRIK_BUILD_DIR:-$root/build}}
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DFENRIK_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
