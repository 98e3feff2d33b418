#!/bin/sh
# Runs the 32-bit Windows build's tests under wine's 32-bit loader: natively
# where the kernel runs i386 programs, else through the qemu-i386 interpreter
# that scripts/install-deps.sh registers (as root). Where neither works (no
# root, no binfmt_misc), only the checks that need no 32-bit program run, and
# we say why.
# Each ctest entry runs on its own (scripts/run-ctest-entries.py): one that
# hangs is stopped with every wine process it left, and named.
set -eu
say() { echo "run-win32-tests.sh: $*" >&2; }
loader=/usr/lib/wine/wine
if ! "$loader" --version >/dev/null 2>&1; then
  say "this kernel cannot run 32-bit programs ($loader fails)" \
    "and no qemu-i386 interpreter is registered (scripts/install-deps.sh does that as root);" \
    "the win32 tests are built but only the DLL check runs"
  exec ctest --preset win32 -R '^plugin_dll_exports$'
fi
for entry in /proc/sys/fs/binfmt_misc/*; do
  if [ -f "$entry" ] && grep -qx enabled "$entry" 2>/dev/null &&
    grep -q '^interpreter .*qemu-i386' "$entry"; then
    say "i386 programs run through $(sed -n 's/^interpreter //p' "$entry");" \
      "every test program keeps to one thread there, and the settings" \
      "dialog's tests, which need a second, run in a process of their own"
  fi
done
exec scripts/with-wine.sh python3 scripts/run-ctest-entries.py win32

