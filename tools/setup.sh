#!/usr/bin/env bash
# Installs what building and testing need from Debian's packages. Safe to run again:
# it installs only what is missing. Works as root or through sudo.
set -euo pipefail

packages=(
  cmake make g++ python3
  mingw-w64 g++-mingw-w64-i686-posix
  wine wine32:i386 wine64
  xvfb xdotool x11-utils imagemagick
  xserver-xephyr libxinerama1:i386  # the two-monitor test environment
  fonts-liberation  # the wider substitute of the dialog font that most desks have
  fonts-wine  # Wine's Marlett, for the buttons of a window's caption (see tools/wine-env.sh)
  googletest
  nsis zip unzip
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  need_update=1
fi
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
