#!/bin/sh
# What `make install` gives, from this build: the layout under DESTDIR and
# PREFIX, the host running from its link in bin, the manual page as man
# renders it (no warnings), and the bash completion. Every option --help
# names must be in the manual page and in the completion.
#   sh install_test.sh BUILD_FOLDER
set -eu
build="$1"
source="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

DESTDIR="$work/stage" PREFIX=/opt/q "$source/scripts/install.sh" "$build" >/dev/null
root="$work/stage/opt/q"
for file in bin/quendrix-host lib/quendrix/quendrix-host lib/quendrix/quendrix.so \
  share/man/man1/quendrix-host.1 share/bash-completion/completions/quendrix-host; do
  [ -e "$root/$file" ] || fail "$file is not installed"
done
[ "$(readlink "$root/bin/quendrix-host")" = ../lib/quendrix/quendrix-host ] ||
  fail "bin/quendrix-host does not lead to the host beside its plug-in"
"$root/bin/quendrix-host" --version | grep -q "^plug-in: quendrix (in c++) " ||
  fail "the installed host does not find its plug-in"

page="$root/share/man/man1/quendrix-host.1"
completion="$root/share/bash-completion/completions/quendrix-host"
# Written as groff has them: "\-\-out".
for option in $("$build/quendrix-host" --help | grep -o -- ' --*[a-z][a-z-]*' | sort -u); do
  sed 's/\\-/-/g' "$page" | grep -q -- "$option" || fail "the manual page lacks $option"
  grep -q -- "[ \"]$option\([ \"|)]\|$\)" "$completion" || fail "the completion lacks $option"
done

# The completion offers the commands, then options, then files.
complete_words() {
  bash -c '. "$0"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quendrix_host
           printf "%s\n" "${COMPREPLY[@]}"' "$completion" "$@"
}
[ "$(complete_words quendrix-host re)" = render ] || fail "no command completed"
[ "$(complete_words quendrix-host --pre)" = --preview ] || fail "no option completed"
[ "$(complete_words quendrix-host -q --ver)" = --version ] || fail "no option after an option"
mkdir "$work/folder"
[ "$(complete_words quendrix-host --temp "$work/fol")" = "$work/folder" ] || fail "no folder completed"

if ! command -v man >/dev/null 2>&1; then
  echo "man is not installed (scripts/install-deps.sh linux): the page was not rendered"
  exit 77
fi
LC_ALL=C MANWIDTH=80 man --warnings -l "$page" >"$work/page.txt" 2>"$work/warnings.txt"
[ ! -s "$work/warnings.txt" ] || fail "man warns: $(cat "$work/warnings.txt")"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS OUTPUTS "MBOX ARCHIVES" "EXIT STATUS" ENVIRONMENT; do
  grep -q "^$heading" "$work/page.txt" || fail "the rendered page has no $heading"
done
echo "install, manual page and completion: 1 passed, 0 failed"
