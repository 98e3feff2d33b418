#!/bin/sh
# Installs the Debian packages a target needs, when they are missing and we
# are root. Anyone else gets told what to install.
#   scripts/install-deps.sh              what `make test` needs: linux, windows
#                                        and browser together
#   scripts/install-deps.sh demo         the compiler and CMake: `make demo`
#   scripts/install-deps.sh linux        the Linux build and its tests: GoogleTest,
#                                        Python (the differential tests), openssl
#                                        (S/MIME) and gnupg (PGP/MIME), which sign
#                                        the mails whose signatures must survive,
#                                        and man-db, which renders the manual page
#   scripts/install-deps.sh windows      MinGW, wine64 and wine32:i386 (the 32-bit
#                                        deliverable itself; it needs the i386
#                                        architecture, added once), Xvfb, and the
#                                        Western and Japanese locales under which
#                                        wine plays a Windows whose ANSI code page
#                                        is 1252 or 932, as the crosscheck needs
#   scripts/install-deps.sh browser      chromium opens preview pages headless;
#                                        fonts-noto-cjk lets it draw Japanese,
#                                        Chinese and Korean text (the smaller
#                                        fonts-ipafont has no Korean)
#   scripts/install-deps.sh bench        linux, and the 32-bit compiler, qemu-user,
#                                        GMime (a peer to compare with) and GNU time
#                                        (peak memory, page faults) for `make bench`
#   scripts/install-deps.sh fuzz         linux, and clang with libFuzzer for `make fuzz`
# A kernel without 32-bit support ("Exec format error") gets qemu-user-static
# registered as the interpreter of i386 programs, so wine32 still runs; a
# kernel that runs them itself is left as it is.
set -eu
DEMO="cmake make g++"
LINUX="$DEMO libgtest-dev googletest python3 openssl gnupg man-db"
WINDOWS="$DEMO googletest g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 wine32:i386 \
xvfb x11-apps binutils-mingw-w64-i686 zip unzip python3 locales"
BROWSER="chromium fonts-noto-cjk"
[ "$#" -gt 0 ] || set -- linux windows browser
PACKAGES=""
windows=""
for target in "$@"; do
  case "$target" in
    demo) PACKAGES="$PACKAGES $DEMO" ;;
    linux) PACKAGES="$PACKAGES $LINUX" ;;
    windows) PACKAGES="$PACKAGES $WINDOWS"; windows=1 ;;
    browser) PACKAGES="$PACKAGES $BROWSER" ;;
    fuzz) PACKAGES="$PACKAGES $LINUX clang libclang-rt-14-dev" ;;
    bench) PACKAGES="$PACKAGES $LINUX libbenchmark-dev g++-multilib qemu-user libgmime-3.0-dev time" ;;
    *) echo "unknown target: $target (demo, linux, windows, browser, bench, fuzz)" >&2; exit 2 ;;
  esac
done
PACKAGES="$(printf '%s\n' $PACKAGES | sort -u | tr '\n' ' ')"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
is_root() { [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; }
export DEBIAN_FRONTEND=noninteractive
updated=""
apt_install() {
  case "$*" in
    *:i386*)
      dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386 ;;
  esac
  [ -n "$updated" ] || apt-get update -qq
  updated=1
  apt-get install -y -qq --no-install-recommends "$@"
}

if [ -n "$missing" ]; then
  if ! is_root; then
    echo "missing packages:$missing (install them as root)" >&2
    exit 1
  fi
  echo "installing:$missing"
  apt_install $missing
fi

# The rest serves wine alone.
[ -n "$windows" ] || exit 0

# The locales the crosscheck runs wine under, a Western one (ANSI code page
# 1252) and a Japanese one (932); generated once, where only root can write
# the locale archive.
for locale in en_US ja_JP; do
  if ! LC_ALL=$locale.UTF-8 locale -k charmap 2>/dev/null | grep -q UTF-8; then
    if is_root; then
      echo "install-deps.sh: generating the locale $locale.UTF-8" >&2
      localedef -i $locale -f UTF-8 "$locale.UTF-8"
    else
      echo "install-deps.sh: the locale $locale.UTF-8 is missing (generate it as root)" >&2
    fi
  fi
done

# wine's 32-bit loader is itself an i386 program: if it runs, the kernel
# runs i386 programs (or an interpreter is registered already).
loader=/usr/lib/wine/wine
binfmt=/proc/sys/fs/binfmt_misc
say() { echo "install-deps.sh: $*" >&2; }
fallback() {
  say "$1; the win32 tests fall back to the DLL check"
  exit 0
}
"$loader" --version >/dev/null 2>&1 && exit 0
say "this kernel does not run i386 programs ($loader fails):" \
  "registering qemu-user-static as their interpreter"
[ -e "$binfmt/qemu-i386" ] && fallback "a qemu-i386 entry in $binfmt exists but does not run $loader"
is_root || fallback "registering an interpreter needs root"
dpkg-query -W -f='${Status}' qemu-user-static 2>/dev/null | grep -q "install ok installed" ||
  apt_install qemu-user-static
if [ ! -e "$binfmt/register" ]; then
  say "mounting binfmt_misc on $binfmt"
  mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null || fallback "binfmt_misc cannot be mounted"
fi
# ELF, 32-bit, little-endian, executable (e_type 2, or 3 for PIE), e_machine 3.
# F: the kernel opens qemu now, so it works in any mount namespace later.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
printf '%s' ":qemu-i386:M::$magic:$mask:/usr/bin/qemu-i386-static:F" >"$binfmt/register" 2>/dev/null ||
  fallback "the kernel refused the qemu-i386 entry"
"$loader" --version >/dev/null 2>&1 || fallback "$loader still does not run through qemu-i386"
say "i386 programs now run through /usr/bin/qemu-i386-static ($binfmt/qemu-i386)"
