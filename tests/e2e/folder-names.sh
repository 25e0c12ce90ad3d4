#!/usr/bin/env bash
# End to end, folders whose names the code page spells awkwardly: the real
# setup.exe under Wine, driven with real clicks and keys as a user would.
#
# Code page 1252 (the build's prefix): setup starts inside base\Ωdir\inner,
# with Odir and Пакеты beside Ωdir. Page 1 is Ωdir, not its look-alike Odir;
# in base's list Ωdir and Odir are drawn as two different names and each
# opens its own folder; a run from Ωdir copies its package and says
# "Setup done.".
# Code page 932 (--cp932, run by tests/codepage932.sh in its Japanese
# prefix): setup starts inside lib\構成\ソフト\start. ソフト ends in 83 5C,
# its second byte a backslash (so do 構 and 表): it lists its own
# subfolders, each of them opens, and a run from it copies the packages in
# and below it, and reports the one whose name is a folder in the system
# folder, by its path.
#
# Usage: folder-names.sh [--cp932] SETUP_EXE
# Needs DISPLAY and a Wine prefix (WINEPREFIX, by default the one beside the
# exe, which scripts/test.sh makes). Screenshots go to e2e-shots-names(-cp932)
# beside the exe.
set -euo pipefail

codepage=1252
if [[ ${1:-} == --cp932 ]]; then
  codepage=932
  shift
fi
exe="$(realpath "$1")"
build="$(dirname "$exe")"
: "${DISPLAY:?folder-names.sh needs an X display; scripts/test.sh starts Xvfb}"
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG="${WINEDEBUG:--all}"
WINE="${WINE:-wine}"
title="Vardex Setup"
suffix=$([[ $codepage == 932 ]] && echo -cp932 || true)
shots="$build/e2e-shots-names$suffix"
base="$WINEPREFIX/drive_c/names-fixture/base"
system32="$WINEPREFIX/drive_c/windows/system32"
rm -rf "$shots" "$base"
mkdir -p "$shots"

if [[ $codepage == 1252 ]]; then
  mkdir -p "$base/Ωdir/inner" "$base/Odir/plainsub" "$base/Пакеты"
  printf 'omega package\n' >"$base/Ωdir/Omega.bpl"
  printf 'look-alike package\n' >"$base/Odir/Plain.bpl"
  startdir="$base/Ωdir/inner"
  packages=("Ωdir/Omega.bpl")
else
  soft="lib/構成/ソフト"
  mkdir -p "$base/$soft/start" "$base/$soft/表示"
  printf 'top package\n' >"$base/$soft/Top.bpl"
  printf 'deep package\n' >"$base/$soft/表示/Deep.bpl"
  printf 'blocked package\n' >"$base/$soft/構成.bpl"
  startdir="$base/$soft/start"
  packages=("$soft/Top.bpl" "$soft/表示/Deep.bpl")
fi
for p in "${packages[@]}" Odir/Plain.bpl; do rm -f "$system32/$(basename "$p")"; done
# A folder in the package's place: its copy fails and the report names it.
rm -rf "$system32/構成.bpl"
[[ $codepage == 1252 ]] || mkdir "$system32/構成.bpl"

exit_file="$shots/exit-code"
pid_file="$shots/pid"
cleanup() {
  if [[ ! -e $exit_file && -s $pid_file ]]; then kill "$(<"$pid_file")" 2>/dev/null || true; fi
}
trap cleanup EXIT

fail() {
  echo "folder-names: $*" >&2
  import -window root "$shots/failure.png" 2>/dev/null && echo "folder-names: the screen then: $shots/failure.png" >&2
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The windows of the one titled $1 as a screen reader reads them.
windump() { "$WINE" "$build/windump.exe" "$1" 2>/dev/null | tr -d '\r'; }

# The line of the first folder list (page 1's).
list1() { windump "$title" | grep -E '^      ListBox ' | head -n 1; }

expect_list() {
  local line
  for _ in $(seq 50); do
    line="$(list1)"
    grep -Eq -- "$1" <<<"$line" && return
    sleep 0.1
  done
  fail "page 1's list is not $1: $line"
}

# Index of the item $1 in page 1's list.
item_index() {
  local items i=0
  items="$(list1 | sed 's/.* items=\[//; s/\]$//')"
  while IFS= read -r item; do
    [[ $item == "\"$1\"" ]] && { echo "$i"; return; }
    i=$((i + 1))
  done < <(tr ',' '\n' <<<"$items")
  fail "no item \"$1\" in page 1's list: $items"
}

# The screen point at the middle of item $1 of page 1's list; asked again
# while the list that was just opened still settles.
item_point() {
  local point index
  index="$(item_index "$1")"
  for _ in $(seq 20); do
    point="$("$WINE" "$build/windump.exe" "$title" --item 0 "$index" 2>/dev/null | tr -d '\r')"
    [[ $point =~ ^[0-9]+\ [0-9]+$ ]] && { echo "$point"; return; }
    sleep 0.1
  done
  fail "no point for item \"$1\""
}

open_item() {
  local point
  point="$(item_point "$1")"
  # shellcheck disable=SC2086
  xdotool mousemove --sync $point click --repeat 2 --delay 80 1
}

start_setup "$startdir"
await_window "$title"
wizard="$window"
# The task-bar window, titled like the reminder at the end.
app_window="$(xdotool search --name '^setup$' | head -n 1)"
xdotool windowfocus --sync "$wizard"

if [[ $codepage == 1252 ]]; then
  # Page 1 is the folder setup started below: Ωdir, its item text the name
  # as it is, though the code page lacks a letter of it.
  expect_list 'selected="Ωdir" items=\[.*"base","Ωdir","inner"\]$'
  shot page1
  open_item base
  expect_list 'selected="base" items=\[.*"base","Пакеты","Ωdir","Odir"\]$'
  shot base
  # Ωdir and Odir drawn: two different pictures of text.
  for name in Ωdir Odir; do
    read -r x y <<<"$(item_point "$name")"
    convert "$shots/base.png" -crop "200x12+$((x - 110))+$((y - 6))" +repage \
      "$shots/entry-${name/Ω/omega}.png"
  done
  differ="$(compare -metric AE "$shots/entry-omegadir.png" "$shots/entry-Odir.png" null: 2>&1 || true)"
  [[ $differ =~ ^[0-9]+$ ]] && ((differ > 20)) ||
    fail "Ωdir and Odir look alike in the list (compare: $differ)"
  open_item Odir
  expect_list 'selected="Odir" items=\[.*"base","Odir","plainsub"\]$'
  shot odir
  open_item base
  open_item Ωdir
  expect_list 'selected="Ωdir" items=\[.*"base","Ωdir","inner"\]$'
  shot omega
else
  expect_list 'selected="ソフト" items=\[.*"lib","構成","ソフト","start","表示"\]$'
  shot page1
  open_item start
  expect_list 'selected="start" items=\[.*"構成","ソフト","start"\]$'
  shot start
  open_item ソフト
  expect_list 'selected="ソフト" items=\[.*"lib","構成","ソフト","start","表示"\]$'
  open_item 表示
  expect_list 'selected="表示" items=\[.*"構成","ソフト","表示"\]$'
  shot hyouji
  open_item ソフト
  expect_list 'selected="ソフト" items=\[.*"lib","構成","ソフト","start","表示"\]$'
fi

# From the list: Tab to "Next >>"; on page 2 past the tab strip to its
# "Next >>"; on page 3 Enter runs setup.
key Tab Return
key Tab Tab Return
key Return
if [[ $codepage == 1252 ]]; then
  await_window Warning
  shot message
  windump Warning | grep -q '"Setup done."' || fail "the run did not end with \"Setup done.\": $(windump Warning)"
else
  # The report, over the wizard whose progress line shows the last path the
  # walk visited.
  await_window Error
  shot report
  report="$(windump Error)"
  grep -q "ソフト\\\\構成.bpl" <<<"$report" || fail "the report does not name 構成.bpl: $report"
fi
key Return
await_window setup
# The reminder leaves the progress line in view: the last path the walk visited.
[[ $codepage == 1252 ]] || shot progress
key Return
for p in "${packages[@]}"; do
  cmp -s "$base/$p" "$system32/$(basename "$p")" || fail "$p was not copied into the system folder"
done
[[ ! -e $system32/Plain.bpl ]] || fail "the look-alike folder's package was copied"
xdotool windowfocus --sync "$wizard"
key Escape
for _ in $(seq 100); do running || break; sleep 0.1; done
running && fail "setup.exe still running after Escape"
echo "folder-names: passed in code page $codepage; screenshots in $shots"
