#!/usr/bin/env bash
# Usage: e2e-old-windows.sh SETUP_EXE VERSION WINDUMP_EXE
# The end-to-end run (e2e.sh) of SETUP_EXE, the copy of setup.exe that lacks
# the newer loader facilities (tests/e2e/old_windows.cpp), with Wine told to
# be Windows VERSION (winecfg's name: winxp, vista) for programs named
# setup.exe while it runs. Fails unless the run passes, the program saw that
# Windows, and it took the older ways: SetDllDirectory("") and mpr.dll loaded
# by its full path, with which the run's check of network drive V:'s name
# passes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
exe="$(realpath "$1")" version="$2"
export WINDUMP="$(realpath "$3")"
WINE="${WINE:-wine}"
export E2E_SHOTS="$(dirname "$exe")/e2e-shots"

case $version in
  winxp) want="5.1" ;;
  vista) want="6.0" ;;
  *) echo "e2e-old-windows: unknown version '$version'" >&2; exit 2 ;;
esac

# Only programs named setup.exe are told; no other one runs on the desktop
# meanwhile (ctest's desktop lock), and the setting goes when the run ends.
key='HKCU\Software\Wine\AppDefaults\setup.exe'
restore() { "$WINE" reg delete "$key" /f >/dev/null 2>&1 </dev/null || true; }
trap restore EXIT
said="$("$WINE" reg add "$key" /v Version /d "$version" /f 2>&1 </dev/null)" ||
  { echo "e2e-old-windows: could not tell Wine the version (exit $?): $said" >&2; exit 1; }

bash "$root/tests/e2e/e2e.sh" "$exe"

log="$E2E_SHOTS/wine.log"
status=0
check() {
  if grep -qxF -- "$1" <(tr -d '\r' <"$log"); then
    echo "e2e-old-windows: $1"
  else
    echo "e2e-old-windows: missing from the program's output: $1" >&2
    status=1
  fi
}
check "old-windows: Windows $want"
check 'old-windows: SetDllDirectory("")'
check 'old-windows: load refused: mpr.dll'
check 'old-windows: loaded: C:\windows\system32\mpr.dll'
((status == 0)) || { echo "--- its output:" >&2; cat "$log" >&2; }
exit $status
