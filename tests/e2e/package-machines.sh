#!/usr/bin/env bash
# A library that holds both builds of its packages, run by the real
# setup.exe into the real system folder that it offers: the build that fits
# the folder is put in place whichever the walk meets last, the other is left
# out and named in a message of the information kind, a package file that is
# no image is copied, and the reminder lists the design packages. Keeps
# screenshots of both messages in package-machines-shots-NAME/ beside the
# exe, and takes away what it put into the system folder.
#
# Usage: package-machines.sh SETUP_EXE LOADER PACKAGES FITS SYSTEM NAME
#   LOADER    the Wine loader that starts SETUP_EXE (the 32-bit one starts
#             the i686 build in a 64-bit prefix too, as WoW64)
#   PACKAGES  the build's test packages, with x86/ and x64/
#   FITS      x86 or x64: the machine whose packages SYSTEM takes
#   SYSTEM    the folder under the prefix's windows/ that the program sees
#             as its system folder: system32, or syswow64 for the 32-bit
#             build in a 64-bit prefix
# WINE is the build's own loader (for windump.exe, beside the packages).
# Needs DISPLAY and the Wine prefix that scripts/test.sh makes, as e2e.sh.
set -euo pipefail

(($# == 6)) || { echo "usage: $0 SETUP_EXE LOADER PACKAGES FITS SYSTEM NAME" >&2; exit 2; }
exe="$(realpath "$1")" loader=$2 packages="$(realpath "$3")" fits=$4 run_name=$6
build="$(realpath "$packages/..")"
: "${DISPLAY:?package-machines.sh needs an X display; scripts/test.sh starts Xvfb}"
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG="${WINEDEBUG:--all}"
dump_wine="${WINE:-wine}"
title="Vardex Setup"
shots="$build/package-machines-shots-$run_name"
exit_file="$shots/exit-code"
pid_file="$shots/pid"
rm -rf "$shots"
mkdir -p "$shots"
case $fits in
  x86) other=x64 bits=64-bit ;;
  x64) other=x86 bits=32-bit ;;
  *) echo "FITS: x86 or x64" >&2; exit 2 ;;
esac
system="$WINEPREFIX/drive_c/windows/$5"
[[ -d $system ]] || { echo "no folder $system" >&2; exit 2; }

# For each of two names one folder holds the build that fits and the other
# folder the one that does not, crosswise: whichever folder the walk meets
# first, one name's unfitting build comes last.
lib="$WINEPREFIX/drive_c/machines/lib"
rm -rf "$(dirname "$lib")"
mkdir -p "$lib/start" "$lib/A" "$lib/B" "$lib/Other"
cp "$packages/$fits/dclvardex.bpl" "$lib/A/"
cp "$packages/$other/dclvardex.bpl" "$lib/B/"
cp "$packages/$other/vardexrt.bpl" "$lib/A/"
cp "$packages/$fits/vardexrt.bpl" "$lib/B/"
cp "$packages/$other/vardexold.dpl" "$lib/Other/"
printf 'no image\n' >"$lib/plain.bpl"
placed=(dclvardex.bpl vardexrt.bpl vardexold.dpl plain.bpl)
for p in "${placed[@]}"; do
  [[ ! -e $system/$p ]] || { echo "$system/$p is there before the run" >&2; exit 1; }
done

cleanup() {
  if running && [[ -s $pid_file ]]; then kill "$(<"$pid_file")" 2>/dev/null || true; fi
  rm -rf "$(dirname "$lib")"
  for p in "${placed[@]}"; do rm -f "$system/$p"; done
}
trap cleanup EXIT

fail() {
  echo "package-machines ($run_name): $*" >&2
  import -window root "$shots/failure.png" 2>/dev/null &&
    echo "package-machines: the screen then: $shots/failure.png" >&2
  [[ ! -s $shots/wine.log ]] || { echo "--- Wine's output:" >&2; cat "$shots/wine.log" >&2; }
  exit 1
}

WINE=$loader
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
dump() { "$dump_wine" "$build/windump.exe" "$1" 2>/dev/null | tr -d '\r'; }

start_setup "$lib/start"
await_window
xdotool windowfocus --sync "$window"
# Page 1 with the offered folder, page 2 with the offered system folder, Run setup!.
key Tab Tab Tab Return
key Tab Tab Return
key Return

await_window Information
text="$(dump Information)"
[[ $text == *"Setup done. 3 of 6 package files were copied. 3 packages were left out, built for $bits Windows"* ]] ||
  fail "the first message is: $text"
for p in 'B\dclvardex.bpl' 'A\vardexrt.bpl' 'Other\vardexold.dpl'; do
  [[ $text == *"C:\\machines\\lib\\$p ($bits)"* ]] || fail "$p is not named as left out: $text"
done
shot message-left-out
key Return
await_window setup
text="$(dump setup)"
[[ $text == *"Now you have to install Vardex design packages in your Borland environment"* &&
  $text == *"The packages to install, in C:\\windows\\system32:"* &&
  $text == *"Vardex Standard Components (dclvardex.bpl)"* ]] || fail "the reminder is: $text"
[[ $text != *vardexrt* ]] || fail "the reminder lists the run-only package: $text"
shot reminder-list
key Return
# The prefix has no IDE: no question follows the reminder (ide-offer.sh has
# the IDEs).
await_idle "the reminder"

cmp -s "$system/dclvardex.bpl" "$packages/$fits/dclvardex.bpl" || fail "dclvardex.bpl is not the $fits build"
cmp -s "$system/vardexrt.bpl" "$packages/$fits/vardexrt.bpl" || fail "vardexrt.bpl is not the $fits build"
[[ ! -e $system/vardexold.dpl ]] || fail "the $other package alone was put in place"
cmp -s "$system/plain.bpl" "$lib/plain.bpl" || fail "the package file that is no image was not copied"
compgen -G "$system/~vardex*.tmp" >/dev/null && fail "a temporary copy was left in $system"

await_window "$title"
xdotool windowfocus --sync "$window"
key Escape
await_exit 30 Escape
echo "package-machines ($run_name): passed; the messages: $shots/message-left-out.png, $shots/reminder-list.png"
