#!/bin/sh
# imports.sh OBJDUMP PROGRAM
#
# Fails unless PROGRAM imports only DLLs that every Windows has, so that it
# runs on a machine with nothing else installed: no C++ runtime, thread
# library or other DLL of the toolchain's; nor, by name, a function of theirs
# that older Windows lack (the program looks those up as it runs).
set -eu
[ $# -eq 2 ] || { echo "usage: $0 OBJDUMP PROGRAM" >&2; exit 2; }
imports=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "$2 imports:" $imports
[ -n "$imports" ] || { echo "no imports found" >&2; exit 1; }
status=0
for dll in $imports; do
    case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
        kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll) ;;
        *) echo "not part of Windows: $dll" >&2; status=1 ;;
    esac
done
newer=$("$1" -p "$2" | grep -owE 'GetDpiForWindow|SetProcessDpiAwarenessContext|GetDpiForSystem|AdjustWindowRectExForDpi' || true)
[ -z "$newer" ] || { echo "imported by name, missing on older Windows:" $newer >&2; status=1; }
exit $status
