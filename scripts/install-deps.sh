#!/bin/sh
# Installs the Debian packages the build and tests need, when they are missing
# and we are root. Anyone else gets told what to install.
set -eu
PACKAGES="cmake make g++ libgtest-dev googletest libbenchmark-dev \
g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 xvfb x11-apps g++-multilib qemu-user \
libgmime-3.0-dev"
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
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing
