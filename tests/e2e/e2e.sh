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
# files that setup must leave alone. setup.exe starts in lib/Win32, so page 1
# opens lib.
mkdir -p "$fixture/lib/Win32/Release" "$fixture/lib/Win64/Release" "$fixture/lib/doc"
printf 'runtime package\n' >"$fixture/lib/Win32/Release/vardexrt.bpl"
printf 'design package\n' >"$fixture/lib/Win32/Release/VardexDsgn.DPL"
printf 'runtime package, 64-bit\n' >"$fixture/lib/Win64/Release/vardexrt64.bpl"
printf 'not a package\n' >"$fixture/lib/Win32/Release/vardexrt.dcp"
printf 'read me\n' >"$fixture/lib/doc/readme.txt"
packages=(Win32/Release/vardexrt.bpl Win32/Release/VardexDsgn.DPL Win64/Release/vardexrt64.bpl)
system32="$WINEPREFIX/drive_c/windows/system32"
for p in "${packages[@]}" Win32/Release/vardexrt.dcp; do rm -f "$system32/$(basename "$p")"; done

exit_file="$shots/exit-code"
pid_file="$shots/pid"
# Ends setup.exe if this script stops while it runs.
cleanup() {
  if running && [[ -s $pid_file ]]; then kill "$(<"$pid_file")" 2>/dev/null || true; fi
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

# Starts setup.exe in the fixture folder; its exit code lands in $exit_file.
start_setup() {
  (
    cd "$fixture/lib/Win32"
    wine "$exe" &
    echo $! >"$pid_file"
    code=0
    wait $! || code=$?
    echo "$code" >"$exit_file"
  ) >"$shots/wine.log" 2>&1 </dev/null &
}

running() { [[ ! -e $exit_file ]]; }

# Visible top-level windows titled $1, but for the application's own window
# of no size, which stands for the program on the task bar.
windows_named() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -vx "${app_window:-none}" || true
}

# Sets `window` to setup's visible top-level window titled $1 (default: the
# wizard) once it is mapped.
await_window() {
  local name="${1:-$title}" deadline=$((SECONDS + 60))
  while running && ((SECONDS < deadline)); do
    window="$(windows_named "$name" | head -n 1)"
    [[ -n $window ]] && return
    sleep 0.1
  done
  running || fail "setup.exe exited with code $(<"$exit_file") before its window \"$name\" appeared"
  fail "no window \"$name\" within 60 s"
}

# Waits until no visible window is titled $1.
await_gone() {
  local deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    [[ -z $(windows_named "$1") ]] && return
    sleep 0.1
  done
  fail "window \"$1\" still open"
}

# Fails unless setup.exe exits with code 0 within $1 seconds.
await_exit() {
  local deadline=$((SECONDS + $1))
  while running && ((SECONDS < deadline)); do sleep 0.1; done
  running && fail "setup.exe still running $1 s after $2"
  [[ $(<"$exit_file") == 0 ]] || fail "setup.exe exited with code $(<"$exit_file") after $2"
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

start_setup
await_window
wizard="$window"
# The task-bar entry: the application's window, titled after setup.exe.
app_window="$(xdotool search --name '^setup$' | head -n 1)"
[[ -n $app_window ]] || fail "no application window titled \"setup\" for the task bar"
# No window manager: focus the window directly (windowactivate needs one).
xdotool windowfocus --sync "$wizard"
shot page1

# The focus starts on the tab strip: Tab past the drive selector and the
# folder list to "Next >>".
key Tab Tab Tab Return
shot page2
# No control has the focus now: Tab reaches the tab strip, then "Next >>".
key Tab Tab Return
shot page3

# Enter presses "Run setup!", the page's default button.
key Return
await_window Warning
shot message-done
key Return
await_gone Warning
# The reminder's caption is the application title, from setup.exe's name.
await_window setup
shot message-reminder
key Return
await_gone setup

for p in "${packages[@]}"; do
  target="$system32/$(basename "$p")"
  cmp -s "$fixture/lib/$p" "$target" || fail "$(basename "$p") not copied into the system folder"
done
[[ ! -e $system32/vardexrt.dcp ]] || fail "a file that is no package was copied"

# Back on page 3, idle again: Escape presses "Quit".
xdotool windowfocus --sync "$wizard"
key Escape
await_exit 30 Escape
echo "e2e: passed; screenshots in $shots"
