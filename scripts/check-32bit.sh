#!/bin/sh
# The MIME model in a 32-bit process with 2 GiB of address space, as inside
# the mail client: builds the libraries and the pipeline driver with
# g++ -m32, then reads, decodes, writes the pictures of, encodes and joins a
# generated mail of about 330 MB. Fails if it does not complete.
# The limit is `ulimit -v` where the kernel runs 32-bit programs, else the
# program runs in qemu-i386 with a guest address space of 2 GiB (-R), which
# is the same bound seen from inside. That includes a kernel that runs them
# only through a registered qemu-i386 interpreter: there `ulimit -v` would
# bound qemu itself, which reserves more than the guest's space.
#   scripts/check-32bit.sh [BUILD_DIR]
set -eu
build="${1:-build/m32}"
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
work="$shm/quendrix-m32"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUENDRIX_TESTS=OFF -DQUENDRIX_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-m32 -msse2 -mfpmath=sse" >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target quendrix_mime >/dev/null
g++ -m32 -msse2 -mfpmath=sse -std=c++20 -O2 -Wall -Wextra -Werror -I. \
  bench/mime_pipeline.cpp bench/mailgen.cpp bench/measure.cpp "$build/mime/libquendrix_mime.a" "$build/codec/libquendrix_codec.a" \
  "$build/util/libquendrix_util.a" "$build/platform/libquendrix_platform.a" -ldl \
  -static -o "$build/mime_pipeline32"

through_qemu() {
  for entry in /proc/sys/fs/binfmt_misc/*; do
    [ -f "$entry" ] && grep -qx enabled "$entry" 2>/dev/null &&
      grep -q '^interpreter .*qemu-i386' "$entry" && return 0
  done
  return 1
}
qemu="$(command -v qemu-i386 || command -v qemu-i386-static || echo qemu-i386)"

run32() {
  if ! through_qemu && "$build/mime_pipeline32" copy /dev/null >/dev/null 2>&1; then
    (ulimit -v 2097152 && exec "$build/mime_pipeline32" "$@")
  else
    "$qemu" -R 0x80000000 "$build/mime_pipeline32" "$@"
  fi
}

mkdir -p "$work/out"
mail="$work/big-10.eml"
[ -f "$mail" ] || run32 gen big 10 "$mail"
echo "32-bit, 2 GiB address space, $(($(wc -c <"$mail") / 1000000)) MB mail:"
if run32 run "$mail" "$work/out"; then
  status=0
else
  status=1
  echo "32-bit check FAILED: the pipeline did not complete" >&2
fi
rm -rf "$work"
exit $status
