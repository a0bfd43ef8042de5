# Sourced by the Wine test scripts: a private prefix inside the build tree and
# a private X server (Wine needs a display even for silent runs).
#   source tests/wine/wine-env.sh BUILD_DIR
# Leaves WINEPREFIX, DISPLAY and the wine_* helpers set; stops the X server
# and the wineserver on exit.

wine_build_dir=$(cd "$1" && pwd)
export WINEPREFIX="$wine_build_dir/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"

wine_start_display() {
  local n
  for n in $(seq 91 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      wine_xvfb_pid=$!
      export DISPLAY=":$n"
      local i
      for i in $(seq 1 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && return 0
        sleep 0.1
      done
    fi
  done
  echo "wine-env: no X display could be started" >&2
  return 1
}

wine_cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "${wine_xvfb_pid:-}" ] && kill "$wine_xvfb_pid" 2>/dev/null || true
}
trap wine_cleanup EXIT

wine_start_display
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  # A crashing program must end, not wait for someone to close a dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
fi
# No window manager runs on the private display: Wine then draws the window
# frames itself, and does not wait two seconds for a manager at every window
# it hides.
if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
fi
# Wine links the profile's Desktop, Documents... to the host's home folder;
# installers under test write shortcuts there, so they become plain folders
# of the prefix and nothing a test does lands in the home folder.
for wine_profile_link in "$WINEPREFIX"/drive_c/users/*/*; do
  if [ -L "$wine_profile_link" ]; then
    rm "$wine_profile_link" && mkdir -p "$wine_profile_link"
  fi
done

# wine_set_version VERSION: the Windows version Wine reports (win98, win7, ...).
wine_set_version() {
  wine reg add 'HKCU\Software\Wine' /v Version /d "$1" /f >/dev/null 2>&1
  wineserver -w
}
