#!/usr/bin/env bash
# Builds the tool and runs the benchmark under Wine at 1280x800, 1920x1080, 3840x2160 and 5760x2160
# (the size of two monitors side by side, as one screen), each on its own X display and Wine
# desktop, and writes the tables with the machine they ran on into docs/performance.md between its
# two bench markers (the prose around them is left as it is), followed by one line per target.
# Usage: tools/bench.sh [REPETITIONS] [SIZE...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENRIK_BUILD_DIR:-$root/build}
repetitions=${1:-15}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1280x800 1920x1080 3840x2160 5760x2160)

bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" "$build"

source "$root/tools/wine-env.sh"
trap wine_env_stop EXIT
results=$(mktemp -d)
touch "$results/targets"
for size in "${sizes[@]}"; do
  echo "bench: $size"
  # A prefix of its own, so that a test run in the same build tree keeps its own.
  mkdir -p "$build/bench"
  wine_env_start "$build/bench" "$size"
  wine "$build/bin/fenrik_bench.exe" "$(winepath -w "$results/$size.md")" "$repetitions" | tee "$results/$size.log"
  grep '^target ' "$results/$size.log" | tr -d '\r' >>"$results/targets" || true
  wine_env_stop
done

table=$(mktemp)
{
  echo "<!-- bench:begin (written by tools/bench.sh) -->"
  echo "Measured $(date -u +%Y-%m-%d) by \`tools/bench.sh $repetitions\`: medians of $repetitions runs in one process"
  echo "(QueryPerformanceCounter), each under Wine in its own Xvfb at the size shown, with a Wine virtual desktop."
  echo
  echo "Machine: $(nproc) processors, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'),"
  echo "$(wine --version), Xvfb $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null || echo unknown), $(uname -sr)."
  echo
  for size in "${sizes[@]}"; do cat "$results/$size.md"; done
  echo "### Targets"
  echo
  echo '```'
  cat "$results/targets"
  echo '```'
  echo "<!-- bench:end -->"
} >"$table"

doc="$root/docs/performance.md"
if [ -f "$doc" ] && grep -q '<!-- bench:begin' "$doc"; then
  python3 - "$doc" "$table" <<'EOF'
import re, sys
doc, table = sys.argv[1], sys.argv[2]
text = open(doc, encoding="utf-8").read()
block = open(table, encoding="utf-8").read().rstrip("\n")
text = re.sub(r"<!-- bench:begin.*?<!-- bench:end -->", lambda _: block, text, flags=re.S)
open(doc, "w", encoding="utf-8").write(text)
EOF
else
  { echo "# Performance"; echo; cat "$table"; } >"$doc"
fi
echo
cat "$results/targets"
rm -rf "$results" "$table"
echo "bench: wrote $doc"
