#!/bin/sh
# Runs the 32-bit Windows build's tests under wine's 32-bit loader. A kernel
# without 32-bit support (no IA32 emulation: "Exec format error") cannot run
# it; then only the checks that need no 32-bit program run, and we say so.
set -eu
loader=/usr/lib/wine/wine
if "$loader" --version >/dev/null 2>&1; then
  exec scripts/with-wine.sh ctest --preset win32
fi
echo "run-win32-tests.sh: this kernel cannot run 32-bit programs ($loader fails);" \
  "the win32 tests are built but only the DLL check runs" >&2
ctest --preset win32 -R '^plugin_dll_exports$'
