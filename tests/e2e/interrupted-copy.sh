#!/usr/bin/env bash
# A setup run ended mid-copy: the real setup.exe copies a large package over
# an older one in the system folder and is killed (kill -9) as soon as its
# temporary file shows. Wherever the kill lands, the package's name holds the
# old bytes or the new ones, whole, and at most one temporary file is left; a
# second run then ends with "Setup done." and leaves none.
#
# Usage: interrupted-copy.sh [SETUP_EXE]   (default: build/x86_64/setup.exe)
# Needs DISPLAY and the Wine prefix that scripts/test.sh makes, as e2e.sh.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
exe="$(realpath "${1:-$root/build/x86_64/setup.exe}")"
build="$(dirname "$exe")"
: "${DISPLAY:?interrupted-copy.sh needs an X display; scripts/test.sh starts Xvfb}"
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG="${WINEDEBUG:--all}"
WINE="${WINE:-wine}"
title="Vardex Setup"

# The library on a tmpfs, so that making and reading 300 MB is quick; setup
# starts in lib/start and so offers lib on page 1, and the system folder on
# page 2.
work="$(mktemp -d /dev/shm/vardex-interrupted.XXXXXX)"
lib="$work/lib"
mkdir -p "$lib/start"
system32="$WINEPREFIX/drive_c/windows/system32"
package="$system32/vardexbig.bpl"
shots="$work" exit_file="$work/exit-code" pid_file="$work/pid"
cleanup() {
  kill_setup
  rm -rf "$work" "$package"
  rm -f "$system32"/~vardex*.tmp
}
trap cleanup EXIT

fail() {
  echo "interrupted-copy: $*" >&2
  [[ ! -s $shots/wine.log ]] || { echo "--- Wine's output:" >&2; cat "$shots/wine.log" >&2; }
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

head -c 1234567 /dev/urandom >"$package"
head -c 300M /dev/urandom >"$lib/vardexbig.bpl"
old="$(sha256sum <"$package" | cut -d' ' -f1)"
new="$(sha256sum <"$lib/vardexbig.bpl" | cut -d' ' -f1)"
rm -f "$system32"/~vardex*.tmp

temporaries() { compgen -G "$system32/~vardex*.tmp" || true; }

describe() {
  local t temps=''
  for t in $(temporaries); do temps+=" ${t##*/} ($(stat -c %s "$t") bytes)"; done
  echo "interrupted-copy: $1: vardexbig.bpl $(stat -c %s "$package") bytes," \
    "sha256 $(sha256sum <"$package" | cut -c1-16)...; temporary files:${temps:- none}"
}

# From page 1 on to page 3 with the offered folders, and Enter on "Run setup!".
run_setup() {
  await_window "$title"
  xdotool windowfocus --sync "$window"
  key Tab Tab Tab Return
  key Tab Tab Return
  key Return
}

describe "before"
start_setup "$lib/start"
run_setup
# Kill as soon as the temporary file shows, or once anything changes under
# the package's name: the check below holds either way.
was="$(stat -c '%i %s %Y' "$package")"
deadline=$((SECONDS + 120))
while [[ -z $(temporaries) && $(stat -c '%i %s %Y' "$package") == "$was" ]]; do
  ((SECONDS < deadline)) || fail "no temporary file and no copy within 120 s"
  running || fail "setup.exe ended before copying"
  sleep 0.01
done
kill_setup
describe "killed mid-run"
now="$(sha256sum <"$package" | cut -d' ' -f1)"
case $now in
  "$old") echo "interrupted-copy: the package's name holds the old file, whole" ;;
  "$new") echo "interrupted-copy: the package's name holds the new file, whole" ;;
  *) fail "the package's name holds neither the old file nor the new one" ;;
esac
(($(temporaries | wc -l) <= 1)) || fail "more than one temporary file left: $(temporaries)"

# The second run completes and takes the leftover away.
start_setup "$lib/start"
run_setup
await_window Warning
text="$("$WINE" "$build/windump.exe" Warning 2>/dev/null | tr -d '\r')"
[[ $text == *'"Setup done."'* ]] || fail "the second run ends with: $text"
key Return
await_window setup
key Return
describe "second run"
[[ $(sha256sum <"$package" | cut -d' ' -f1) == "$new" ]] || fail "the second run did not copy the package whole"
[[ -z $(temporaries) ]] || fail "temporary file left by the second run: $(temporaries)"
await_window "$title"
xdotool windowfocus --sync "$window"
key Escape
await_exit 30 Escape
echo "interrupted-copy: passed"
