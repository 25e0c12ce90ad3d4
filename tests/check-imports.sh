#!/usr/bin/env bash
# Usage: check-imports.sh EXE...
# Fails unless every DLL that each EXE imports is one that every Windows has
# and loads from the system folder whatever lies beside the program: known
# DLLs, and the common controls, which the manifest takes from the system's
# side-by-side store. setup.exe ships alone, so the C++ runtime, libgcc and
# winpthread must be linked in (-static), never imported; any other system
# DLL is loaded at run time from the system folder only.
set -euo pipefail

objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}  # reads 32- and 64-bit PE files
allowed=" kernel32.dll user32.dll gdi32.dll comctl32.dll msvcrt.dll "

[[ $# -gt 0 ]] || { echo "usage: $0 EXE..." >&2; exit 2; }
status=0
for exe in "$@"; do
  if [[ ! -f $exe ]]; then
    echo "$exe: missing (scripts/build.sh builds both architectures)"
    status=1
    continue
  fi
  dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]')
  if ! grep -qx kernel32.dll <<<"$dlls"; then
    echo "$exe: no import of kernel32.dll found; is it a Windows executable?"
    status=1
    continue
  fi
  for dll in $dlls; do
    if [[ $allowed != *" $dll "* ]]; then
      echo "$exe: imports $dll, which is not a system DLL"
      status=1
    fi
  done
  echo "$exe: imports $(paste -sd ' ' <<<"$dlls")"
done
exit $status
