#!/usr/bin/env bash
# Sets up, builds the tool and its packages and runs every test: the host-side tool tests, then all
# Windows tests through ctest under Wine, on a private X display with a fresh Wine prefix inside the
# build tree; then the two-monitor tests in the two-monitor environment of tools/wine-env.sh and the
# large-desktop test on a desktop of 11520x2160.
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
ctest --test-dir "$build" --output-on-failure --timeout 180 -LE 'two-monitors|large-desktop' "$@" || status=$?
# The tests of other desks, each in its own environment with a fresh prefix.
for desk in two-monitors:two-monitors large-desktop:11520x2160; do
  wine_env_stop
  wine_env_start "$build" "${desk#*:}"
  ctest --test-dir "$build" --output-on-failure --timeout 180 -L "^${desk%%:*}\$" --no-tests=ignore "$@" || status=$?
done
exit $status
