#!/usr/bin/env bash
# End to end: starts the real setup.exe under Wine on an X display, drives it
# with real key presses as a user would, and keeps a screenshot of each page
# and message in e2e-shots/ beside the exe (or in $E2E_SHOTS).
#
# Usage: e2e.sh [SETUP_EXE]     (default: build/x86_64/setup.exe)
# Needs DISPLAY (scripts/test.sh starts Xvfb) and uses WINEPREFIX, by default
# the wineprefix folder beside the exe, which scripts/test.sh makes with its
# network drive V:. WINDUMP: tests/e2e/windump.cpp's program, by default the
# one beside the exe.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
exe="$(realpath "${1:-$root/build/x86_64/setup.exe}")"
build="$(dirname "$exe")"
: "${DISPLAY:?e2e.sh needs an X display; scripts/test.sh starts Xvfb}"
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG="${WINEDEBUG:--all}"
# The Wine loader of the build's architecture (ctest passes it).
WINE="${WINE:-wine}"
windump_exe="${WINDUMP:-$build/windump.exe}"

title="Vardex Setup"
shots="${E2E_SHOTS:-$build/e2e-shots}"
# On drive C: of the prefix, so that the folder lists show the same short
# chains wherever the checkout lies, every item in view.
fixture="$WINEPREFIX/drive_c/e2e-fixture"
rm -rf "$shots" "$fixture"
mkdir -p "$shots" "$fixture"

# A library tree as a user unpacks it: packages at several depths, next to
# files that setup must leave alone. setup.exe starts in start/here, so page 1
# opens start; the user picks lib, and on page 2 a target folder C:\vardex-target.
mkdir -p "$fixture/lib/Win32/Release" "$fixture/lib/Win64/Release" "$fixture/lib/doc" \
  "$fixture/lib/gone" "$fixture/start/here"
printf 'runtime package\n' >"$fixture/lib/Win32/Release/vardexrt.bpl"
printf 'design package\n' >"$fixture/lib/Win32/Release/VardexDsgn.DPL"
printf 'runtime package, 64-bit\n' >"$fixture/lib/Win64/Release/vardexrt64.bpl"
printf 'not a package\n' >"$fixture/lib/Win32/Release/vardexrt.dcp"
printf 'read me\n' >"$fixture/lib/doc/readme.txt"
packages=(Win32/Release/vardexrt.bpl Win32/Release/VardexDsgn.DPL Win64/Release/vardexrt64.bpl)
target="$WINEPREFIX/drive_c/vardex-target"
system32="$WINEPREFIX/drive_c/windows/system32"
rm -rf "$target"
mkdir -p "$target"
for p in "${packages[@]}"; do rm -f "$system32/$(basename "$p")"; done

exit_file="$shots/exit-code"
pid_file="$shots/pid"
# Ends setup.exe if this script stops while it runs.
cleanup() {
  if running && [[ -s $pid_file ]]; then kill "$(<"$pid_file")" 2>/dev/null || true; fi
}
trap cleanup EXIT

fail() {
  echo "e2e: $*" >&2
  import -window root "$shots/failure.png" 2>/dev/null && echo "e2e: the screen then: $shots/failure.png" >&2
  if [[ -s $shots/wine.log ]]; then
    echo "--- Wine's output:" >&2
    cat "$shots/wine.log" >&2
  fi
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Waits until no visible window is titled $1.
await_gone() {
  local deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    [[ -z $(windows_named "$1") ]] && return
    sleep 0.1
  done
  fail "window \"$1\" still open"
}

# The wizard as a screen reader reads it: one line per window (tests/e2e/windump.cpp).
windump() { "$WINE" "$windump_exe" "$title" 2>/dev/null | tr -d '\r'; }

# The texts of setup's message box (the system's, titled with the application title).
dump_box() { "$WINE" "$windump_exe" setup 2>/dev/null | tr -d '\r' | grep -E '^  Static'; }

# Clicks ($3 times) the item titled $2 of the $1-th folder list (0: page 1's).
click_item() {
  local items index=-1 i=0 point
  items="$(windump | grep -E '^      ListBox ' | sed -n "$(($1 + 1))p" | sed 's/.* items=\[//; s/\]$//')"
  while IFS= read -r item; do
    [[ $item == "\"$2\"" ]] && index=$i
    i=$((i + 1))
  done < <(tr ',' '\n' <<<"$items")
  ((index >= 0)) || fail "no item \"$2\" in folder list $1: $items"
  point="$("$WINE" "$windump_exe" "$title" --item "$1" "$index" 2>"$shots/windump.err" | tr -d '\r')"
  [[ $point =~ ^[0-9]+\ [0-9]+$ ]] || fail "cannot click \"$2\" in folder list $1: $(<"$shots/windump.err")"
  # shellcheck disable=SC2086
  xdotool mousemove --sync $point click --repeat "$3" --delay 80 1
}

# Fails unless a line of the wizard's windows matches the extended regex $1.
expect() {
  local dump
  dump="$(windump)"
  grep -Eq -- "$1" <<<"$dump" || fail "no window line matches: $1"$'\n'"$dump"
}

start_setup "$fixture/start/here"
await_window
wizard="$window"
# The task-bar entry: the application's window, titled after setup.exe.
app_window="$(xdotool search --name '^setup$' | head -n 1)"
[[ -n $app_window ]] || fail "no application window titled \"setup\" for the task bar"
# No window manager: focus the window directly (windowactivate needs one).
xdotool windowfocus --sync "$wizard"

# Page 1 opens the parent of the start-up folder; page 2 the system folder.
expect '^  SysTabControl32 "" visible focused selected=0 tabs=\["Components directory"\]$'
expect '^      ListBox "" visible selected="start" items=\[.*"e2e-fixture","start","here"\]$'
expect '^      ListBox "" selected="system32" items=\["C:\\","windows","system32",'
# The drive selectors name network drive V: after its share.
expect '^ *ComboBox .* items=\[.*"v: \\\\vardexnas\\libs"'
shot page1

# A double click opens e2e-fixture above; a single click on its subfolder lib
# only highlights it, and Enter opens it.
click_item 0 e2e-fixture 2
expect '^      ListBox "" visible focused selected="e2e-fixture" items=\[.*"e2e-fixture","lib","start"\]$'
click_item 0 lib 1
expect '^      ListBox "" visible focused selected="lib" items=\[.*"e2e-fixture","lib","start"\]$'
key Return
expect '^      ListBox "" visible focused selected="lib" items=\[.*"e2e-fixture","lib","doc","gone","Win32","Win64"\]$'
shot page1-lib

# A folder removed after it was listed cannot be opened: the error shows in
# the system's message box, captioned with the application title, and the
# list keeps its folder.
rmdir "$fixture/lib/gone"
click_item 0 gone 1
key Return
await_window setup
shot error-gone
error_text="$(dump_box)"
[[ $error_text == *"File not found."* ]] || fail "the error box says: $error_text"
key Return
await_gone setup
xdotool windowfocus --sync "$wizard"
expect '^      ListBox "" visible focused selected="gone" items=\[.*"lib","doc","gone","Win32","Win64"\]$'
key Up Up
expect '^      ListBox "" visible focused selected="lib" '
key Tab Return
expect 'tabs=\["System directory"\]$'
expect '^  SysTabControl32 .*$'
shot page2

# No control has the focus now: Tab reaches the tab strip, "Next >>", the
# drive selector and the folder list. Open the drive root, then
# vardex-target, the folder before windows.
key Tab Tab Tab Tab Home Return
expect '^      ListBox "" visible focused selected="C:\\" items=.*"vardex-target","windows"\]$'
key End Up
expect '^      ListBox "" visible focused selected="vardex-target"'
key Return
expect '^      ListBox "" visible focused selected="vardex-target" items=\["C:\\","vardex-target"\]$'
shot page2-target
# Back to "Next >>", the page's first tab stop, and on to page 3.
key shift+Tab shift+Tab Return
expect 'tabs=\["Setup!"\]$'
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
  name="$(basename "$p")"
  cmp -s "$fixture/lib/$p" "$target/$name" || fail "$name not copied into the folder picked on page 2"
  [[ ! -e $system32/$name ]] || fail "$name copied into the system folder, not the one picked"
done
[[ ! -e $target/vardexrt.dcp ]] || fail "a file that is no package was copied"

# Page 3 is idle again: the label is back to "-", both buttons enabled.
expect '^      Static "-" visible$'
expect '^      Button "Run setup!" visible$'
expect '^      Button "Quit" visible$'

# Escape presses "Quit".
xdotool windowfocus --sync "$wizard"
key Escape
await_exit 30 Escape
echo "e2e: passed; screenshots in $shots"
