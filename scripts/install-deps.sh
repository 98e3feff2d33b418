#!/bin/sh
# Installs the Debian packages the build and tests need, when they are missing
# and we are root. Anyone else gets told what to install.
# wine32:i386 runs the 32-bit deliverable itself; it needs the i386
# architecture, added once. chromium opens the demo's preview pages headless.
#   scripts/install-deps.sh        what `make test` and `make demo` need
#   scripts/install-deps.sh bench  that, and the 32-bit compiler, qemu-user and
#                                  GMime (a peer to compare with) for `make bench`
#   scripts/install-deps.sh fuzz   that, and clang with libFuzzer for `make fuzz`
set -eu
PACKAGES="cmake make g++ libgtest-dev googletest libbenchmark-dev \
g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 wine32:i386 xvfb x11-apps \
binutils-mingw-w64-i686 zip unzip chromium python3"
for extra in "$@"; do
  case "$extra" in
    fuzz) PACKAGES="$PACKAGES clang libclang-rt-14-dev" ;;
    bench) PACKAGES="$PACKAGES g++-multilib qemu-user libgmime-3.0-dev" ;;
    *) echo "unknown package set: $extra" >&2; exit 2 ;;
  esac
done
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
  echo "missing packages:$missing (install them as root)" >&2
  exit 1
fi
echo "installing:$missing"
export DEBIAN_FRONTEND=noninteractive
case "$missing" in
  *:i386*)
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386 ;;
esac
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing
