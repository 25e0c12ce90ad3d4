#!/usr/bin/env bash
# Installs what is missing, builds the x86_64 setup.exe and starts it under
# Wine. With no DISPLAY it runs on Xvfb instead: waits for the window, saves
# a screenshot to build/screenshot.png and closes it again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/common.sh"

bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" x86_64

exe="$root/build/x86_64/setup.exe"
# A prefix of its own: test.sh remakes build/x86_64/wineprefix on every run.
wine_env "${WINEPREFIX:-$root/build/run-wineprefix}"

if [[ -n ${DISPLAY:-} ]]; then
  exec wine "$exe"
fi

xvfb_pid=
setup_pid=
cleanup() {
  [[ -z $setup_pid ]] || kill "$setup_pid" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  [[ -z $xvfb_pid ]] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb "$root/build/xvfb.log"
[[ -d $WINEPREFIX ]] || echo "run.sh: making the Wine prefix $WINEPREFIX"
wineboot -i >/dev/null 2>&1 </dev/null

wine "$exe" </dev/null &
setup_pid=$!
window=
for _ in $(seq 600); do  # 60 s
  window="$(xdotool search --onlyvisible --name '^Vardex Setup$' | head -n 1)" || true
  [[ -z $window ]] && kill -0 "$setup_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $window ]]; then
  code=0
  kill -0 "$setup_pid" 2>/dev/null || wait "$setup_pid" || code=$?
  echo "run.sh: no \"Vardex Setup\" window; setup.exe exit code $code" >&2
  exit 1
fi

sleep 1  # let the dialog paint
import -window root "$root/build/screenshot.png"
echo "run.sh: screenshot of the dialog in $root/build/screenshot.png"

# Close it as a user would: focus the dialog and press Escape.
xdotool windowfocus --sync "$window" key Escape
for _ in $(seq 100); do  # 10 s
  kill -0 "$setup_pid" 2>/dev/null || break
  sleep 0.1
done
code=0
wait "$setup_pid" || code=$?
setup_pid=
echo "run.sh: setup.exe closed, exit code $code"
