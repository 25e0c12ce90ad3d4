#!/usr/bin/env bash
# Usage: check-imports.sh EXE...
# Fails unless every DLL that each EXE imports is one that every Windows has
# and loads from the system folder whatever lies beside the program: known
# DLLs, and the common controls, which the manifest takes from the system's
# side-by-side store. setup.exe ships alone, so the C++ runtime, libgcc and
# winpthread must be linked in (-static), never imported; any other system
# DLL is loaded at run time from the system folder only.
#
# And unless every function it imports is one that the oldest Windows it runs
# on exports (tests/windows-imports.txt): XP SP3 for a 32-bit EXE, 64-bit
# Vista for a 64-bit one. Windows refuses to start a program that imports a
# function its DLL lacks.
set -euo pipefail

objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}  # reads 32- and 64-bit PE files
allowed=" kernel32.dll user32.dll gdi32.dll comctl32.dll advapi32.dll msvcrt.dll "
list="$(dirname "${BASH_SOURCE[0]}")/windows-imports.txt"

[[ $# -gt 0 ]] || { echo "usage: $0 EXE..." >&2; exit 2; }
status=0
for exe in "$@"; do
  if [[ ! -f $exe ]]; then
    echo "$exe: missing (scripts/build.sh builds both architectures)"
    status=1
    continue
  fi
  headers=$("$objdump" -p "$exe")
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]')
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

  case $(sed -n 's/^Magic[[:space:]]*//p' <<<"$headers") in
    010b*) oldest=xp windows="Windows XP SP3" ;;
    020b*) oldest=vista windows="64-bit Windows Vista" ;;
    *) echo "$exe: neither a 32- nor a 64-bit PE file"; status=1; continue ;;
  esac
  # Each import as "dll function", from the import tables' lines
  # "vma hint name" under each "DLL Name:".
  imports=$(awk '/DLL Name:/ { dll = tolower($3); next }
                 /^[[:space:]]*$/ { dll = "" }
                 dll && NF == 3 && $1 ~ /^[0-9a-f]+$/ { print dll, $3 }' <<<"$headers")
  bad=$(awk -v oldest="$oldest" -v windows="$windows" '
    FNR == NR { if ($0 !~ /^#/ && NF == 3) since[tolower($1) " " $2] = $3; next }
    !($0 in since) { print $2 " (" $1 "): not in the list of functions " windows " has"; next }
    since[$0] == "vista" && oldest == "xp" { print $2 " (" $1 "): needs Windows Vista; this build runs on " windows }
  ' "$list" - <<<"$imports")
  if [[ -n $bad ]]; then
    sed "s|^|$exe: imports |" <<<"$bad"
    status=1
  else
    echo "$exe: all $(wc -l <<<"$imports") imported functions exist on $windows"
  fi
done
exit $status
