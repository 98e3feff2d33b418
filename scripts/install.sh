#!/bin/sh
# Installs quendrix-host from a build folder, as `make install` does:
#   DESTDIR=stage PREFIX=/usr scripts/install.sh build/release
# The host and the plug-in go together into PREFIX/lib/quendrix (the host
# loads the plug-in beside it, and the plug-in keeps its settings beside
# itself), with PREFIX/bin/quendrix-host a link to the host; the manual page
# and the bash completion go where man and bash look for them. DESTDIR, for
# packagers, is put before every path and is no part of the link.
set -eu
build="${1:?usage: scripts/install.sh BUILD_FOLDER}"
: "${PREFIX:=/usr/local}"
: "${DESTDIR:=}"
source="$(cd "$(dirname "$0")/.." && pwd)"
root="$DESTDIR$PREFIX"
install -d "$root/bin" "$root/lib/quendrix" "$root/share/man/man1" \
  "$root/share/bash-completion/completions"
install -m 0755 "$build/quendrix-host" "$root/lib/quendrix/quendrix-host"
install -m 0644 "$build/quendrix.so" "$root/lib/quendrix/quendrix.so"
ln -sf ../lib/quendrix/quendrix-host "$root/bin/quendrix-host"
install -m 0644 "$source/host/quendrix-host.1" "$root/share/man/man1/quendrix-host.1"
install -m 0644 "$source/host/quendrix-host.bash" \
  "$root/share/bash-completion/completions/quendrix-host"
echo "installed quendrix-host in $root"
