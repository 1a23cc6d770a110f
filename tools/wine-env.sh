# Sourced by the project's scripts: a private X display and a fresh 32-bit Wine prefix with a
# virtual desktop named "shell" (so every Wine process lands on it, taskbar and tray included).
# wine_env_start BUILD_DIR [WIDTHxHEIGHT] starts both; wine_env_stop stops only what it started.

wine_env_start() {
  local build_dir=$1 size=${2:-1280x800}
  WINE_ENV_SIZE=$size
  export WINEPREFIX="$build_dir/wineprefix"
  export WINEARCH=win32
  export WINEDEBUG=-all
  # No Gecko or Mono installer prompts, and no copying of start-menu entries into the host desktop.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

  # A free display number; parallel runs may race for one, so a server that does not come up
  # makes us try the next.
  local n=90 i
  while :; do
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    WINE_ENV_XVFB_PID=$!
    for i in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$WINE_ENV_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$WINE_ENV_XVFB_PID" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ] && break
    n=$((n + 1))
  done
  export DISPLAY=":$n"

  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d "$size" /f >/dev/null 2>&1
  wine explorer "/desktop=shell,$size" >/dev/null 2>&1 &
  WINE_ENV_EXPLORER_PID=$!
  # The desktop window is up once the X server shows a window of the desktop's size.
  for i in $(seq 1 100); do
    xwininfo -root -tree 2>/dev/null | grep -q "${size}+0+0" && break
    sleep 0.1
  done
}

wine_env_stop() {
  # Runs from an EXIT trap under `set -e`: nothing in here may fail the script. wineserver -k ends
  # explorer with a non-zero status, which is expected.
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "${WINE_ENV_EXPLORER_PID:-}" ]; then wait "$WINE_ENV_EXPLORER_PID" 2>/dev/null || true; fi
  if [ -n "${WINE_ENV_XVFB_PID:-}" ]; then
    kill "$WINE_ENV_XVFB_PID" 2>/dev/null || true
    wait "$WINE_ENV_XVFB_PID" 2>/dev/null || true
  fi
  return 0
}
