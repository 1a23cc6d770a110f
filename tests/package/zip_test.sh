#!/usr/bin/env bash
# The ZIP built by tools/package.sh holds exactly the built fenrik.exe and the readme, at its top level.
# Usage: zip_test.sh ZIP EXE README
set -u
zip=$1 exe=$2 readme=$3
status=0
fail() { echo "FAILED: $*"; status=1; }

[ -f "$zip" ] || { echo "FAILED: $zip is missing: tools/package.sh builds it"; exit 1; }
listing=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$listing" = "README.txt fenrik.exe " ] || fail "entries are '$listing'"
unzip -p "$zip" fenrik.exe | cmp -s - "$exe" || fail "fenrik.exe differs from $exe"
unzip -p "$zip" README.txt | cmp -s - "$readme" || fail "README.txt differs from $readme"
# Notepad of older Windows versions shows only CRLF as a line end.
unzip -p "$zip" README.txt | grep -q $'[^\r]$' && fail "README.txt has a line without CRLF"
exit $status
