#!/usr/bin/env bash
# A folder that holds sources and compiled units but no package file: the
# real setup.exe, started there, says that the folder holds no package file
# and which folder it searched, instead of "Setup done.", then shows the
# reminder, and copies nothing. Keeps a screenshot of the message in
# no-packages-shots/ beside the exe.
#
# Usage: no-packages.sh [SETUP_EXE]   (default: build/x86_64/setup.exe)
# Needs DISPLAY and the Wine prefix that scripts/test.sh makes, as e2e.sh.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
exe="$(realpath "${1:-$root/build/x86_64/setup.exe}")"
build="$(dirname "$exe")"
: "${DISPLAY:?no-packages.sh needs an X display; scripts/test.sh starts Xvfb}"
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG="${WINEDEBUG:--all}"
WINE="${WINE:-wine}"
title="Vardex Setup"
shots="$build/no-packages-shots"
exit_file="$shots/exit-code"
pid_file="$shots/pid"
rm -rf "$shots"
mkdir -p "$shots"

# The library's source folder, as a user who picked the wrong folder has it;
# setup starts in src/start and so offers src on page 1.
src="$WINEPREFIX/drive_c/no-packages/src"
rm -rf "$(dirname "$src")"
mkdir -p "$src/start" "$src/Win32/Release" "$src/doc"
printf 'unit VardexGrid;\n' >"$src/VardexGrid.pas"
printf 'package vardexrt;\n' >"$src/vardexrt.dpk"
printf 'compiled unit\n' >"$src/Win32/Release/VardexGrid.dcu"
printf 'read me\n' >"$src/doc/readme.txt"
system32="$WINEPREFIX/drive_c/windows/system32"
before="$(ls "$system32" | sha1sum)"

cleanup() {
  if running && [[ -s $pid_file ]]; then kill "$(<"$pid_file")" 2>/dev/null || true; fi
  rm -rf "$(dirname "$src")"
}
trap cleanup EXIT

fail() {
  echo "no-packages: $*" >&2
  import -window root "$shots/failure.png" 2>/dev/null && echo "no-packages: the screen then: $shots/failure.png" >&2
  [[ ! -s $shots/wine.log ]] || { echo "--- Wine's output:" >&2; cat "$shots/wine.log" >&2; }
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_setup "$src/start"
await_window
xdotool windowfocus --sync "$window"
# Page 1 with the offered folder, page 2 with the system folder, Run setup!.
key Tab Tab Tab Return
key Tab Tab Return
key Return

await_window Error
text="$("$WINE" "$build/windump.exe" Error 2>/dev/null | tr -d '\r')"
expected="The folder C:\\no-packages\\src and its subfolders hold no package file"
[[ $text == *"$expected"* ]] || fail "the run ends with: $text"
[[ $text != *'Setup done.'* ]] || fail "the run says \"Setup done.\": $text"
shot no-packages
key Return
await_window setup
text="$("$WINE" "$build/windump.exe" setup 2>/dev/null | tr -d '\r')"
[[ $text == *'Now you have to install Vardex design packages'* ]] || fail "the reminder is: $text"
key Return
[[ $(ls "$system32" | sha1sum) == "$before" ]] || fail "the system folder changed"
await_window "$title"
xdotool windowfocus --sync "$window"
key Escape
await_exit 30 Escape
echo "no-packages: passed; the message: $shots/no-packages.png"
