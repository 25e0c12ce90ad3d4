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
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

if [[ -z ${DISPLAY:-} ]]; then
  start_xvfb "$root/build/xvfb.log"
  echo "test.sh: Xvfb on $DISPLAY"
fi

# A fresh prefix per run, so no test sees what an earlier run left behind.
wine_env "$build/wineprefix"
# Keep Wine's error lines: a test that fails for a reason only Wine knows
# (no display, a missing DLL) then says so in its output.
export WINEDEBUG=-all,err+all
wine_started=1
wineserver -k >/dev/null 2>&1 || true  # a server left from an interrupted run
rm -rf "$WINEPREFIX"
echo "test.sh: making the Wine prefix"
started=$SECONDS
wineboot -i >/dev/null 2>&1 </dev/null
# Without a window manager, Wine makes every GUI process wait 2 s at exit
# unless its windows are unmanaged.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
# Windows lists files whose names start with a dot; Wine hides them unless told.
wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1 </dev/null
wineserver -w  # the first server saves the registry and goes

# What the GUI tests cannot make from inside Windows: a folder link back into
# its own tree, and drive Q: on a folder of its own (a drive added now is seen
# by the server started below).
loop="$WINEPREFIX/drive_c/vardex-fixtures/linkloop"
mkdir -p "$loop/sub"
printf 'top\n' >"$loop/Top.bpl"
printf 'sub\n' >"$loop/sub/Sub.bpl"
ln -s .. "$loop/sub/back"
mkdir -p "$WINEPREFIX/drive-q"
ln -s ../drive-q "$WINEPREFIX/dosdevices/q:"

# Start the server and Wine's services now, detached from any pipe: started by
# the first test, they would inherit ctest's pipes and hold up every test.
wineserver -p >/dev/null 2>&1 </dev/null
wine wineboot >/dev/null 2>&1 </dev/null
echo "test.sh: Wine ready in $((SECONDS - started)) s"

status=0
(cd "$build" && ctest --output-on-failure --timeout 60 -j2 </dev/null) || status=$?
exit "$status"
