#!/usr/bin/env bash
# End to end: starts the real setup.exe under Wine on an X display, drives it
# with real key presses as a user would, and keeps a screenshot of each page
# in e2e-shots/ beside the exe.
#
# Usage: e2e.sh [SETUP_EXE]     (default: build/x86_64/setup.exe)
# Needs DISPLAY (scripts/test.sh starts Xvfb) and uses WINEPREFIX, by default
# the wineprefix folder beside the exe, which scripts/test.sh makes.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
exe="$(realpath "${1:-$root/build/x86_64/setup.exe}")"
build="$(dirname "$exe")"
: "${DISPLAY:?e2e.sh needs an X display; scripts/test.sh starts Xvfb}"
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG="${WINEDEBUG:--all}"

title="Vardex Setup"
shots="$build/e2e-shots"
fixture="$build/e2e-fixture"
rm -rf "$shots" "$fixture"
mkdir -p "$shots" "$fixture"

# A library tree as a user unpacks it: packages at several depths, next to
# files that setup must leave alone.
mkdir -p "$fixture/lib/Win32/Release" "$fixture/lib/Win64/Release" "$fixture/lib/doc"
printf 'runtime package\n' >"$fixture/lib/Win32/Release/vardexrt.bpl"
printf 'design package\n' >"$fixture/lib/Win32/Release/vardexdsgn.dpl"
printf 'runtime package, 64-bit\n' >"$fixture/lib/Win64/Release/vardexrt.bpl"
printf 'not a package\n' >"$fixture/lib/Win32/Release/vardexrt.dcp"
printf 'read me\n' >"$fixture/lib/doc/readme.txt"

setup_pid=
watchers=()
cleanup() {
  local pid
  for pid in "${watchers[@]}" $setup_pid; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

fail() {
  echo "e2e: $*" >&2
  if [[ -s $shots/wine.log ]]; then
    echo "--- Wine's output:" >&2
    cat "$shots/wine.log" >&2
  fi
  exit 1
}

# Waits for setup.exe or the given watcher pid, whichever ends first; sets
# `ended` to that pid and `code` to its exit status.
await() {
  ended=
  code=0
  wait -n -p ended "$setup_pid" "$1" || code=$?
}

# Sets `window` to setup's visible top-level window once it is mapped.
await_window() {
  local found="$shots/window-id"
  timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" >"$found" &
  watchers+=($!)
  await $!
  if [[ $ended == "$setup_pid" ]]; then
    setup_pid=
    fail "setup.exe exited with code $code before its window \"$title\" appeared"
  fi
  [[ $code == 0 ]] || fail "no window \"$title\" within 60 s"
  window="$(head -n 1 "$found")"
}

# Saves the screen as $1.png once two captures in a row agree, so that the
# dialog has finished painting.
shot() {
  local png="$shots/$1.png" previous='' current
  for _ in $(seq 25); do
    import -window root "$png"
    current="$(md5sum <"$png")"
    [[ $current == "$previous" ]] && return
    previous="$current"
    sleep 0.2
  done
  fail "the screen kept changing; last capture in $png"
}

key() { xdotool key --delay 50 "$@"; }

(cd "$fixture" && exec wine "$exe") >"$shots/wine.log" 2>&1 </dev/null &
setup_pid=$!

await_window
# No window manager: focus the window directly (windowactivate needs one).
xdotool windowfocus --sync "$window"
shot page1

key Tab
shot page1-tab

key Escape
sleep 30 &
watchers+=($!)
await $!
[[ $ended == "$setup_pid" ]] || fail "setup.exe still running 30 s after Escape"
setup_pid=
[[ $code == 0 ]] || fail "setup.exe exited with code $code"
echo "e2e: passed; screenshots in $shots"
