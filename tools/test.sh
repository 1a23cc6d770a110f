#!/usr/bin/env bash
# Sets up, builds the tool and its packages and runs every test: the host-side tool tests, then all
# Windows tests through ctest under Wine, on a private X display with a fresh Wine prefix inside the
# build tree; then the two-monitor tests in the two-monitor environment of tools/wine-env.sh.
# Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENRIK_BUILD_DIR:-$root/build}

bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" "$build"
bash "$root/tools/package.sh" "$build"

python3 -m unittest discover -s "$root/tools" -p 'test_*.py'

source "$root/tools/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start "$build"
status=0
ctest --test-dir "$build" --output-on-failure --timeout 180 -LE two-monitors "$@" || status=$?
wine_env_stop
# The two-monitor tests in their own environment, with a fresh prefix.
wine_env_start "$build" two-monitors
ctest --test-dir "$build" --output-on-failure --timeout 180 -L two-monitors --no-tests=ignore "$@" || status=$?
exit $status
