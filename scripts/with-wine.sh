#!/bin/sh
# Runs a command with a private, quiet wine prefix, made on first use.
set -eu
: "${WINEPREFIX:=$(pwd)/build/wineprefix}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p "$WINEPREFIX"
  "$(command -v wine64 || echo /usr/lib/wine/wine64)" wineboot --init >/dev/null 2>&1 || true
  "$(command -v wineserver || echo /usr/lib/wine/wineserver64)" -w || true
fi
exec "$@"
