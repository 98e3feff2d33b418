#!/bin/sh
# Packs what a user installs: the 32-bit plug-in DLL, the default template
# and a short install text, as build/dist/quendrix-VERSION-win32.zip.
set -eu
dll="build/win32/quendrix.dll"
[ -f "$dll" ] || { echo "make-dist.sh: $dll is missing (cmake --build --preset win32)" >&2; exit 1; }
version="$(sed -n 's/^#define QUENDRIX_VERSION_TEXT "\(.*\)"$/\1/p' plugin/version.h)"
stage="build/dist/quendrix-$version"
rm -rf "$stage" "build/dist/quendrix-$version-win32.zip"
mkdir -p "$stage"
cp "$dll" "$stage/quendrix.dll"
# Symbols help nobody who installs it.
i686-w64-mingw32-strip --strip-unneeded "$stage/quendrix.dll"
# What Windows shows in its properties: the version, the description, the name.
python3 scripts/check-dll-version.py i686-w64-mingw32-objdump "$stage/quendrix.dll"
cp dist/Quendrix.htm dist/INSTALL.txt "$stage/"
(cd build/dist && zip -q -r "quendrix-$version-win32.zip" "quendrix-$version")
echo "build/dist/quendrix-$version-win32.zip:"
unzip -l "build/dist/quendrix-$version-win32.zip"
