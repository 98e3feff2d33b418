#!/bin/sh
# Runs a command with a private, quiet wine prefix, made on first use.
# Without a display it starts a private Xvfb for the command's time, so the
# tests can show real windows; it stops it afterwards.
# One wineserver serves the whole command, and at the end it is stopped with
# every wine process still running in the prefix: a test that timed out
# leaves nothing behind.
set -eu
: "${WINEPREFIX:=$(pwd)/build/wineprefix}"
# No Mono or Gecko installers, no desktop menu entries.
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Where i386 programs run through qemu-i386: a guest address space of 2 GiB,
# the user space of a 32-bit Windows process, and 16 MiB above it for the
# stack qemu puts at the top (wine needs 0x7ffe0000 free). With qemu's
# default of 4 GiB, wine's 32-bit start-up probes the upper half 64 KiB at a
# time, each probe a slow search in qemu: every program start cost 70-100 s.
export QEMU_RESERVED_VA="${QEMU_RESERVED_VA:-0x81000000}"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver64)"

xvfb_pid=""
xvfb_dir=""
trap stop EXIT
trap 'exit 130' INT TERM
server_started=""
stop() {
  if [ -n "$server_started" ]; then
    # Orphans of timed-out tests go with it.
    "$wineserver" -k 2>/dev/null || true
    timeout 30 "$wineserver" -w 2>/dev/null || true
    server_started=""
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
  [ -z "$xvfb_dir" ] || rm -rf "$xvfb_dir"
}

if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
  xvfb_dir="$(mktemp -d)"
  # -displayfd: Xvfb picks a free display and writes its number once ready.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$xvfb_dir/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  tries=0
  while [ ! -s "$xvfb_dir/display" ] && [ "$tries" -lt 300 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  if [ -s "$xvfb_dir/display" ]; then
    DISPLAY=":$(head -n 1 "$xvfb_dir/display")"
    export DISPLAY
  else
    echo "with-wine.sh: Xvfb did not start; running without a display" >&2
    stop
  fi
fi

if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p "$WINEPREFIX"
  "$(command -v wine64 || echo /usr/lib/wine/wine64)" wineboot --init >/dev/null 2>&1 || true
  "$wineserver" -w || true
fi
# Persistent until stopped: the prefix's services start once, not once per test.
"$wineserver" -p && server_started=1

if [ -n "$xvfb_pid" ]; then
  # Our Xvfb has no window manager: wine draws the captions and frames itself.
  "$(command -v wine64 || echo /usr/lib/wine/wine64)" reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Decorated /d N /f >/dev/null 2>&1 || true
fi

status=0
"$@" || status=$?
exit "$status"
