#!/usr/bin/env bash
# The full soak: 500 complete snips (or as many as given) through the real tool under Wine, on a
# private X display and Wine desktop, with its memory, handles and objects compared after the
# warm-up and at the end. The test suite runs the same test with about 30 snips.
# Usage: tools/soak.sh [SNIPS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENRIK_BUILD_DIR:-$root/build}
snips=${1:-500}

bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" "$build"

source "$root/tools/wine-env.sh"
trap wine_env_stop EXIT
# A prefix of its own, so that a test run in the same build tree keeps its own.
mkdir -p "$build/soak"
wine_env_start "$build/soak"
FENRIK_SOAK_SNIPS=$snips wine "$build/bin/fenrik_reliability_tests.exe" --gtest_filter='SoakTest.*'
