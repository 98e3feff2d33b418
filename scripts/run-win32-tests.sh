#!/bin/sh
# Runs the 32-bit Windows build's tests under wine's 32-bit loader: natively
# where the kernel runs i386 programs, else through the qemu-i386 interpreter
# that scripts/install-deps.sh registers (as root). Where neither works (no
# root, no binfmt_misc), only the checks that need no 32-bit program run, and
# we say why.
set -eu
loader=/usr/lib/wine/wine
if "$loader" --version >/dev/null 2>&1; then
  for entry in /proc/sys/fs/binfmt_misc/*; do
    if [ -f "$entry" ] && grep -qx enabled "$entry" 2>/dev/null &&
      grep -q '^interpreter .*qemu-i386' "$entry"; then
      echo "run-win32-tests.sh: i386 programs run through $(sed -n 's/^interpreter //p' "$entry")" >&2
    fi
  done
  exec scripts/with-wine.sh ctest --preset win32
fi
echo "run-win32-tests.sh: this kernel cannot run 32-bit programs ($loader fails)" \
  "and no qemu-i386 interpreter is registered (scripts/install-deps.sh does that as root);" \
  "the win32 tests are built but only the DLL check runs" >&2
ctest --preset win32 -R '^plugin_dll_exports$'
