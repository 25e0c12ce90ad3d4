#!/usr/bin/env bash
# Usage: run.sh [x86_64|i686]
# Installs what is missing, builds setup.exe for the architecture (x86_64 by
# default) and starts it under Wine. With no DISPLAY it runs on Xvfb instead:
# waits for the window, saves a screenshot to build/screenshot.png and closes
# it again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/common.sh"

arch="${1:-x86_64}"
[[ $arch == x86_64 || $arch == i686 ]] || { echo "usage: $0 [x86_64|i686]" >&2; exit 2; }
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" "$arch"

exe="$root/build/$arch/setup.exe"
title="Vardex Setup"
# A prefix of its own: test.sh remakes build/$arch/wineprefix on every run.
wine_env "$arch" "$root/build/run-wineprefix-$arch"
# Managed=N: Wine draws the window frames itself. Only wanted on Xvfb, which
# has no window manager; on a desktop the window manager should frame them.
managed() {
  local key='HKCU\Software\Wine\X11 Driver'
  if [[ $1 == N ]]; then
    "$WINE" reg add "$key" /v Managed /d N /f
  else
    "$WINE" reg delete "$key" /v Managed /f || true
  fi >/dev/null 2>&1 </dev/null
}

if [[ -n ${DISPLAY:-} ]]; then
  make_prefix
  managed Y
  exec "$WINE" "$exe"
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

"$WINE" "$exe" </dev/null &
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
