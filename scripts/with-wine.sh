#!/bin/sh
# Runs a command with a private, quiet wine prefix, made on first use.
# Without a display it starts a private Xvfb for the command's time, so the
# tests can show real windows; it stops it afterwards.
set -eu
: "${WINEPREFIX:=$(pwd)/build/wineprefix}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver64)"

xvfb_pid=""
xvfb_dir=""
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    # Let wine's processes leave the display before it goes away.
    timeout 30 "$wineserver" -w 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
  [ -z "$xvfb_dir" ] || rm -rf "$xvfb_dir"
}

if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
  xvfb_dir="$(mktemp -d)"
  trap stop_xvfb EXIT
  trap 'exit 130' INT TERM
  # -displayfd: Xvfb picks a free display and writes its number once ready.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$xvfb_dir/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  tries=0
  while [ ! -s "$xvfb_dir/display" ] && [ "$tries" -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  if [ -s "$xvfb_dir/display" ]; then
    DISPLAY=":$(head -n 1 "$xvfb_dir/display")"
    export DISPLAY
  else
    echo "with-wine.sh: Xvfb did not start; running without a display" >&2
    stop_xvfb
  fi
fi

if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p "$WINEPREFIX"
  "$(command -v wine64 || echo /usr/lib/wine/wine64)" wineboot --init >/dev/null 2>&1 || true
  "$wineserver" -w || true
fi

if [ -n "$xvfb_pid" ]; then
  # Our Xvfb has no window manager: wine draws the captions and frames itself.
  "$(command -v wine64 || echo /usr/lib/wine/wine64)" reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Decorated /d N /f >/dev/null 2>&1 || true
fi

status=0
"$@" || status=$?
exit "$status"
