#!/bin/sh
# Shows the settings dialog under wine and keeps a screenshot of it in the
# build folder: settings-dialog.xwd (and .png where ImageMagick can convert).
# Arguments: the wine program, the test program, the folder for the picture.
set -eu
wine=$1
tests=$2
out=$3
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: no screenshot"
  exit 77
fi
handshake="$(mktemp -d)"
trap 'rm -rf "$handshake"' EXIT
QUENDRIX_SCREENSHOT_DIR="Z:$handshake" "$wine" "$tests" \
  --gtest_filter='WindowDialog.ShowsTheDesign*' &
pid=$!
# No limit of our own: starting the test program can take long (a 32-bit
# program under qemu-user on a loaded machine); ctest's timeout bounds it.
while [ ! -e "$handshake/dialog-open" ] && kill -0 "$pid" 2>/dev/null; do
  sleep 0.1
done
shot=1
if [ -e "$handshake/dialog-open" ]; then
  sleep 2  # let the window finish painting, also when emulated
  xwd -root -display "$DISPLAY" -out "$out/settings-dialog.xwd" && shot=0
  convert "$out/settings-dialog.xwd" "$out/settings-dialog.png" >/dev/null 2>&1 || true
fi
touch "$handshake/dialog-shot-done"
status=0
wait "$pid" || status=$?
[ "$shot" -eq 0 ] || { echo "no screenshot was taken" >&2; exit 1; }
echo "screenshot: $out/settings-dialog.xwd"
exit "$status"
