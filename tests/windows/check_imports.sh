#!/bin/sh
# nimbrel.exe needs no DLL beyond the system's and hvnapi.dll: its C and
# C++ runtimes are linked in, so that a site installs the program alone.
#   check_imports.sh PROGRAM
# Exits 77 (skipped) when the Windows build is not there.
set -eu
program=$1
[ -f "$program" ] || { echo "no $program: make windows builds it"; exit 77; }
objdump=x86_64-w64-mingw32-objdump
imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
status=0
for dll in $imports; do
    case "$dll" in
        hvnapi.dll | kernel32.dll | advapi32.dll | user32.dll | msvcrt.dll | ntdll.dll | shell32.dll) ;;
        *) echo "nimbrel.exe needs $dll, which a Windows system does not have"; status=1 ;;
    esac
done
echo "$imports" | grep -qx hvnapi.dll || { echo "nimbrel.exe does not load hvnapi.dll"; status=1; }
exit $status
