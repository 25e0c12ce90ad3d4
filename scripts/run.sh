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
title="Vardex Setup"
# A prefix of its own: test.sh remakes build/x86_64/wineprefix on every run.
wine_env "$root/build/run-wineprefix"
# Wine's server must start with the display it is to use: set up both first.
make_prefix() {
  if [[ ! -d $WINEPREFIX ]]; then
    echo "run.sh: making the Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 </dev/null
  fi
}

# Managed=N: Wine draws the window frames itself. Only wanted on Xvfb, which
# has no window manager; on a desktop the window manager should frame them.
managed() {
  local key='HKCU\Software\Wine\X11 Driver'
  if [[ $1 == N ]]; then
    wine reg add "$key" /v Managed /d N /f
  else
    wine reg delete "$key" /v Managed /f || true
  fi >/dev/null 2>&1 </dev/null
}

if [[ -n ${DISPLAY:-} ]]; then
  make_prefix
  managed Y
  exec wine "$exe"
fi

xvfb_pid=
setup_pid=
cleanup() {
  [[ -z $setup_pid ]] || kill "$setup_pid" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT
start_xvfb "$root/build/xvfb.log"
make_prefix
managed N

wine "$exe" </dev/null &
setup_pid=$!
running() { kill -0 "$setup_pid" 2>/dev/null; }

window=
deadline=$((SECONDS + 60))
while running && ((SECONDS < deadline)); do
  window="$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)" || true
  [[ -z $window ]] || break
  sleep 0.1
done
if [[ -z $window ]]; then
  if running; then
    echo "run.sh: no window \"$title\" within 60 s" >&2
  else
    code=0
    wait "$setup_pid" || code=$?
    setup_pid=
    echo "run.sh: setup.exe exited with code $code before its window \"$title\" appeared" >&2
  fi
  exit 1
fi

# Once two captures in a row agree, the dialog has finished painting.
shot="$root/build/screenshot.png"
previous=''
for _ in $(seq 25); do
  import -window root "$shot"
  current="$(md5sum <"$shot")"
  [[ $current != "$previous" ]] || break
  previous="$current"
  sleep 0.2
done
echo "run.sh: screenshot of the dialog in $shot"

# Close it as a user would: focus the dialog (there is no window manager to
# activate it) and press Escape.
xdotool windowfocus --sync "$window" key Escape
deadline=$((SECONDS + 10))
while running && ((SECONDS < deadline)); do sleep 0.1; done
if running; then
  echo "run.sh: setup.exe did not close on Escape; ending it" >&2
  exit 1
fi
code=0
wait "$setup_pid" || code=$?
setup_pid=
echo "run.sh: setup.exe closed with exit code $code"
