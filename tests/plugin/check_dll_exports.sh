#!/bin/sh
# Checks the plug-in DLL as the mail program will see it:
#   check_dll_exports.sh OBJDUMP DLL MACHINE      (MACHINE: i386 or x86-64)
# the machine type, exactly the six callbacks by their plain names, and
# imports from Windows system DLLs only (the runtime is linked in).
set -eu
objdump="$1"
dll="$2"
machine="$3"
fail() { echo "check_dll_exports: $*" >&2; exit 1; }

"$objdump" -f "$dll" | grep -q "file format pei-$machine" ||
  fail "$dll is not a pei-$machine image: $("$objdump" -f "$dll" | grep 'file format')"

exports=$("$objdump" -p "$dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
expected=$(printf '%s\n' BKC_OnExit BKC_OnMenuInit BKC_OnOpenMail BKC_OnPlugInInfo \
  BKC_OnPlugInSetup BKC_OnStart)
[ "$exports" = "$expected" ] || fail "exports are:
$exports
expected exactly:
$expected"

imports=$("$objdump" -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p')
for name in $imports; do
  lower=$(echo "$name" | tr 'A-Z' 'a-z')
  case "$lower" in
    kernel32.dll|user32.dll|gdi32.dll|msvcrt.dll|advapi32.dll|comctl32.dll|comdlg32.dll) ;;
    shell32.dll|ole32.dll|oleaut32.dll|ws2_32.dll|api-ms-win-*) ;;
    *) fail "imports $name, which is no Windows system DLL" ;;
  esac
done
echo "$dll: pei-$machine, exports: $(echo $exports), imports: $(echo $imports)"
