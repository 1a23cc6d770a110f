# Sourced by the project's scripts: a private X display and a fresh 32-bit Wine prefix.
# wine_env_start BUILD_DIR [WIDTHxHEIGHT] starts both, with a virtual desktop named "shell" of that
# size (1280x800 by default), so every Wine process lands on it, taskbar and tray included.
# wine_env_start BUILD_DIR two-monitors starts two monitors instead, with no virtual desktop (so no
# taskbar, tray host or hot key): the primary one 800x600 at (0, 0) and a 1024x768 one left of it,
# which puts the virtual screen at (-1024, 0), 1824x768. They are the two screens of a Xephyr
# server joined by Xinerama, on a host Xvfb; X point (x, y) is Windows point (x - 1024, y).
# wine_env_stop stops only what it started.

# Starts the X server command "$@" on a free display number (appended as ":N"; parallel runs may
# race for one, so a server that does not come up makes us try the next). Sets WINE_ENV_X_DISPLAY
# and WINE_ENV_X_PID.
wine_env_x_server() {
  local n=90 i
  while :; do
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    "$@" -nolisten tcp ":$n" >/dev/null 2>&1 &
    WINE_ENV_X_PID=$!
    for i in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$WINE_ENV_X_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$WINE_ENV_X_PID" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ] && break
    n=$((n + 1))
  done
  WINE_ENV_X_DISPLAY=":$n"
}

# Wine draws the buttons of a window's caption with the glyphs of its own Marlett font; without it
# the close button shows an "r". Wine 8 looks for its own fonts (Debian's fonts-wine puts them in
# /usr/share/wine/fonts) under "<data folder>\..\fonts", a path its file layer refuses
# (STATUS_OBJECT_NAME_INVALID), so it finds them only in the prefix's own Fonts folder. Only Marlett
# goes there: Wine's "MS Sans Serif" would replace the dialog font's substitute that the tests measure.
wine_prefix_add_marlett() {
  local font=/usr/share/wine/fonts/marlett.ttf
  if [ -f "$font" ]; then cp "$font" "$1/drive_c/windows/Fonts/"; fi
}

wine_env_start() {
  local build_dir=$1 size=${2:-1280x800} i
  WINE_ENV_SIZE=$size
  export WINEPREFIX="$build_dir/wineprefix"
  export WINEARCH=win32
  export WINEDEBUG=-all
  # No Gecko or Mono installer prompts, and no copying of start-menu entries into the host desktop.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

  if [ "$size" = two-monitors ]; then
    wine_env_x_server Xvfb -screen 0 2400x1200x24
    WINE_ENV_XVFB_PID=$WINE_ENV_X_PID
    # Xinerama joins the two screens into one X screen with two monitors; Wine reads them through
    # the 32-bit Xinerama library. Without RANDR Wine takes the monitors from Xinerama.
    wine_env_x_server env DISPLAY="$WINE_ENV_X_DISPLAY" Xephyr -screen 1024x768 -screen 800x600 +xinerama \
      -extension RANDR
    WINE_ENV_XEPHYR_PID=$WINE_ENV_X_PID
  else
    wine_env_x_server Xvfb -screen 0 "${size}x24"
    WINE_ENV_XVFB_PID=$WINE_ENV_X_PID
  fi
  export DISPLAY=$WINE_ENV_X_DISPLAY

  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wine_prefix_add_marlett "$WINEPREFIX"
  if [ "$size" = two-monitors ]; then
    # The right screen is the primary monitor, so the left one lies at negative coordinates.
    # The monitors are read when the prefix's server starts; a new one reads them with the setting.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v PrimaryMonitor /d 1 /f >/dev/null 2>&1
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
    return 0
  fi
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
  local pid
  for pid in ${WINE_ENV_XEPHYR_PID:-} ${WINE_ENV_XVFB_PID:-}; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  WINE_ENV_EXPLORER_PID= WINE_ENV_XEPHYR_PID= WINE_ENV_XVFB_PID=
  return 0
}
