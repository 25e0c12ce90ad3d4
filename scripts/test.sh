#!/usr/bin/env bash
# Installs what is missing, builds both architectures and runs every test
# (ctest in build/x86_64; the Windows executables run under Wine, on Xvfb
# unless DISPLAY is set). Exits with ctest's status.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/common.sh"

bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"

build="$root/build/x86_64"
xvfb_pid=
wine_started=
cleanup() {
  [[ -z $wine_started ]] || wineserver -k >/dev/null 2>&1 || true
  [[ -z $xvfb_pid ]] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

if [[ -z ${DISPLAY:-} ]]; then
  start_xvfb "$root/build/xvfb.log"
  echo "test.sh: Xvfb on $DISPLAY"
fi

# A fresh prefix per run, so no test sees what an earlier run left behind.
wine_env "$build/wineprefix"
wine_started=1
wineserver -k >/dev/null 2>&1 || true  # a server left from an interrupted run
rm -rf "$WINEPREFIX"
echo "test.sh: making the Wine prefix"
wineboot -i >/dev/null 2>&1 </dev/null
# Without a window manager, Wine makes every GUI process wait 2 s at exit
# unless its windows are unmanaged.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
wineserver -w  # the first server saves the registry and goes
# Start the server and Wine's services now, detached from any pipe: started by
# the first test, they would inherit ctest's pipes and hold up every test.
wineserver -p >/dev/null 2>&1 </dev/null
wine wineboot >/dev/null 2>&1 </dev/null

status=0
(cd "$build" && ctest --output-on-failure --timeout 120 -j2 </dev/null) || status=$?
exit "$status"
