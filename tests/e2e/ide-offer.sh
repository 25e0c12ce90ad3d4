#!/usr/bin/env bash
# The offer to add the run's design packages to the IDEs they were built
# for, end to end: the real setup.exe puts a library's packages of the
# build's own machine into the real system folder that it offers, with
# Delphi 6, C++Builder 6 and RAD Studio 12 (both editions) in the registry
# of the prefix's user, and is answered with real key presses. A 32-bit
# build's packages go to the 32-bit IDEs of their versions, a 64-bit build's
# only to RAD Studio 12's 64-bit edition. Three runs:
#   declined   Escape on the question: the IDEs' keys export byte for byte
#              as before, and no report follows;
#   accepted   Enter: each IDE's list names its package where the run put
#              it, by the name that the build's process gives its system
#              folder (syswow64 for the 32-bit build on 64-bit Windows);
#              the earlier install of it in the first IDE's list is gone,
#              every other value stays, and the report says so;
#   running    the first IDE's program runs from its folder: asked to close
#              it, skipped (Escape), its lists stay as they were while the
#              others get their packages, and the report, an error, names
#              it as running.
# Without an IDE there is no question: package-machines.sh runs design
# packages of Delphi 6 and C++Builder 6 into the system folder of a prefix
# without their keys and sees the page idle right after the reminder.
# Keeps screenshots of the questions and reports in ide-offer-shots-NAME/
# beside the packages' build, and takes away what it put into the system
# folder and the registry.
#
# Usage: ide-offer.sh SETUP_EXE LOADER PACKAGES FITS SYSTEM NAME
#   as package-machines.sh: LOADER starts SETUP_EXE, PACKAGES holds the
#   build's test packages (x86/, x64/), FITS is the machine whose packages
#   SYSTEM (system32, or syswow64 for the 32-bit build in a 64-bit prefix)
#   takes. WINE is the loader of the packages' build, whose windump.exe and
#   desktop_keeper.exe this uses. Needs DISPLAY and the Wine prefix that
#   scripts/test.sh makes.
set -euo pipefail

(($# == 6)) || { echo "usage: $0 SETUP_EXE LOADER PACKAGES FITS SYSTEM NAME" >&2; exit 2; }
exe="$(realpath "$1")" loader=$2 packages="$(realpath "$3")" fits=$4 system_name=$5 run_name=$6
build="$(realpath "$packages/..")"
: "${DISPLAY:?ide-offer.sh needs an X display; scripts/test.sh starts Xvfb}"
export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG="${WINEDEBUG:--all}"
own_wine="${WINE:-wine}"
title="Vardex Setup"
shots="$build/ide-offer-shots-$run_name"
exit_file="$shots/exit-code"
pid_file="$shots/pid"
rm -rf "$shots"
mkdir -p "$shots"
system="$WINEPREFIX/drive_c/windows/$system_name"
[[ -d $system ]] || { echo "no folder $system" >&2; exit 2; }
# Where the IDEs are to find the packages: the system folder by the name
# that every process reads it by.
registered="C:\\windows\\$system_name"

# The IDEs as their user left them, one value a line, "KEY: NAME = DATA"
# below HKEY_CURRENT_USER\Software. Delphi 6 and RAD Studio 12 have their
# folders; C++Builder 6's is unknown. Each has packages of its own, and
# Delphi 6 and the 64-bit edition of RAD Studio 12 an earlier install of a
# Vardex package elsewhere.
ides_before='Borland\Delphi\6.0: RootDir = C:\ide-offer\d6\
Borland\Delphi\6.0\Known Packages: C:\old\dclvardex.bpl = Vardex Standard Components
Borland\Delphi\6.0\Known Packages: $(DELPHI)\Bin\dclstd60.bpl = Borland Standard Components
Borland\Delphi\6.0\Disabled Packages: $(DELPHI)\Bin\dclsmp60.bpl = Borland Sample Components
Borland\C++Builder\6.0\Known Packages: $(BCB)\Bin\dclstd60.bpl = Borland Standard Components
Embarcadero\BDS\23.0: RootDir = C:\ide-offer\bds23\
Embarcadero\BDS\23.0\Known Packages: $(BDS)\bin\dclstd290.bpl = Embarcadero Standard Components
Embarcadero\BDS\23.0\Known Packages x64: C:\old\dclvardex290.bpl = Vardex Standard Components 12
Embarcadero\BDS\23.0\Known Packages x64: $(BDS)\bin64\dclstd290.bpl = Embarcadero Standard Components
Embarcadero\BDS\23.0\Disabled Packages x64: $(BDS)\bin64\dclsmp290.bpl = Embarcadero Sample Components'
makers=(Borland Embarcadero)

# The IDEs that the build's packages go to, "IDE|PACKAGE|LIST" each. The
# first has the earlier install in its list, and is the one that runs.
case $fits in
  x86)
    targets=('Delphi 6|dclvardex.bpl|Borland\Delphi\6.0\Known Packages'
      'C++Builder 6|dclvardex.bpl|Borland\C++Builder\6.0\Known Packages'
      'RAD Studio 12 Athens|dclvardex290.bpl|Embarcadero\BDS\23.0\Known Packages')
    ide_program='d6\Bin\delphi32.exe' ;;
  x64)
    targets=('RAD Studio 12 Athens (64-bit)|dclvardex290.bpl|Embarcadero\BDS\23.0\Known Packages x64')
    ide_program='bds23\bin64\bds.exe' ;;
  *) echo "FITS: x86 or x64" >&2; exit 2 ;;
esac
description() {
  case $1 in
    dclvardex.bpl) echo 'Vardex Standard Components' ;;
    dclvardex290.bpl) echo 'Vardex Standard Components 12' ;;
  esac
}
IFS='|' read -r first_ide first_package first_list <<<"${targets[0]}"
earlier="$first_list: C:\\old\\$first_package = $(description "$first_package")"

# The library: the design packages and the run-time packages they need.
# setup.exe starts in start/ and so offers the library on page 1.
fixture="$WINEPREFIX/drive_c/ide-offer"
lib="$fixture/lib"
rm -rf "$fixture"
mkdir -p "$lib/start" "$lib/bpl"
placed=(dclvardex.bpl vardexrt.bpl dclvardex290.bpl vardexrt290.bpl)
for p in "${placed[@]}"; do
  [[ ! -e $system/$p ]] || { echo "$system/$p is there before the run" >&2; exit 1; }
  cp "$packages/$fits/$p" "$lib/bpl/"
done

ide_pid=''
cleanup() {
  if running && [[ -s $pid_file ]]; then kill "$(<"$pid_file")" 2>/dev/null || true; fi
  end_ide
  set_ides </dev/null || true
  rm -rf "$fixture"
  for p in "${placed[@]}"; do rm -f "$system/$p"; done
}
trap cleanup EXIT

fail() {
  echo "ide-offer ($run_name): $*" >&2
  import -window root "$shots/failure.png" 2>/dev/null &&
    echo "ide-offer: the screen then: $shots/failure.png" >&2
  [[ ! -s $shots/wine.log ]] || { echo "--- Wine's output:" >&2; cat "$shots/wine.log" >&2; }
  exit 1
}

WINE=$loader
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
dump() { "$own_wine" "$build/windump.exe" "$1" 2>/dev/null | tr -d '\r'; }

# Wine's reg.exe; what it says goes to $shots/reg.err.
wine_reg() { "$own_wine" reg "$@" >/dev/null 2>"$shots/reg.err"; }

# Makes the IDEs' keys hold exactly the values on stdin, one a line; fails
# as reg import does.
set_ides() {
  {
    printf 'Windows Registry Editor Version 5.00\r\n'
    for maker in "${makers[@]}"; do printf '\r\n[-HKEY_CURRENT_USER\\Software\\%s]\r\n' "$maker"; done
    awk '{
      key = substr($0, 1, index($0, ": ") - 1); rest = substr($0, index($0, ": ") + 2)
      name = substr(rest, 1, index(rest, " = ") - 1); data = substr(rest, index(rest, " = ") + 3)
      gsub(/\\/, "&&", name); gsub(/\\/, "&&", data)
      if (key != last) printf "\r\n[HKEY_CURRENT_USER\\Software\\%s]\r\n", key
      last = key
      printf "\"%s\"=\"%s\"\r\n", name, data
    }'
  } >"$fixture/ides.reg"
  wine_reg import 'C:\ide-offer\ides.reg'
}

# Exports the IDEs' keys to $fixture/$1-MAKER.reg (Wine writes UTF-16).
export_ides() {
  for maker in "${makers[@]}"; do
    wine_reg export "HKCU\\Software\\$maker" "C:\\ide-offer\\$1-$maker.reg" /y ||
      fail "reg export: $(<"$shots/reg.err")"
  done
}

# The values of the export $1, one a line as in $ides_before, sorted.
values_of() {
  for maker in "${makers[@]}"; do iconv -f UTF-16 -t UTF-8 "$fixture/$1-$maker.reg"; done |
    tr -d '\r' | awk '
      /^\[/ { key = substr($0, length("[HKEY_CURRENT_USER\\Software\\") + 1); sub(/\]$/, "", key); next }
      /^"/ {
        split($0, parts, "\"=\"")
        print key ": " substr(parts[1], 2) " = " substr(parts[2], 1, length(parts[2]) - 1)
      }' | sed 's/\\\\/\\/g' | LC_ALL=C sort
}

# Fails unless the IDEs' keys hold the values on stdin and no others after
# the run named $1.
expect_ides() {
  local expected actual
  expected="$(LC_ALL=C sort)"
  export_ides "after-$1"
  actual="$(values_of "after-$1")"
  [[ $actual == "$expected" ]] ||
    fail "after the $1 run the IDEs' values differ (- expected, + found):"$'\n'"$(
      diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' | sed 's/^</-/; s/^>/+/')"
}

# The value that adds a target's package to its list.
added() {
  local ide package list
  IFS='|' read -r ide package list <<<"$1"
  echo "$list: $registered\\$package = $(description "$package")"
}

# Fails unless the IDEs that the message $1 ($2: its text) names, each on a
# line of its own ending in ":", are those given, in any order.
expect_ides_named() {
  local what=$1 text=$2 named expected
  shift 2
  named="$(grep ':$' <<<"$text" | LC_ALL=C sort || true)"
  expected="$(printf '%s:\n' "$@" | LC_ALL=C sort)"
  [[ $named == "$expected" ]] ||
    fail "$what names the IDEs"$'\n'"$named"$'\n'"instead of"$'\n'"$expected"$'\n'"$text"
}

# A program named as the first IDE's, in its folder, started by that path.
# It prints "ready" once it runs (desktop_keeper.exe does just that, then
# waits).
start_ide() {
  mkdir -p "$fixture/$(dirname "${ide_program//\\//}")"
  cp "$build/desktop_keeper.exe" "$fixture/${ide_program//\\//}"
  "$own_wine" "C:\\ide-offer\\$ide_program" >"$shots/ide.out" 2>/dev/null </dev/null &
  ide_pid=$!
  local deadline=$((SECONDS + 60))
  until grep -q ready "$shots/ide.out"; do
    kill -0 "$ide_pid" 2>/dev/null || fail "the stand-in for $first_ide ended before it ran"
    ((SECONDS < deadline)) || fail "the stand-in for $first_ide did not start within 60 s"
    sleep 0.1
  done
}
end_ide() {
  [[ -n $ide_pid ]] || return 0
  kill -9 "$ide_pid" 2>/dev/null || true
  wait "$ide_pid" 2>/dev/null || true
  ide_pid=''
}

# Answers the message dialog $window with the keys given.
answer() {
  xdotool windowfocus --sync "$window"
  key "$@"
}

# Fails unless the dialog titled $1 has buttons of the captions that follow.
expect_buttons() {
  local caption=$1 text button
  text="$(dump "$caption")"
  shift
  for button; do
    grep -q "^  Button \"$button\"" <<<"$text" || fail "the \"$caption\" dialog has no button \"$button\": $text"
  done
}

# Starts setup.exe in the library, runs it into the system folder it offers,
# answers "Setup done." and the reminder, and checks the question that
# follows, which is then $window.
run_to_question() {
  local text ide package list
  start_setup "$lib/start"
  await_window
  # The task-bar entry: the application's window, titled after setup.exe.
  app_window="$(xdotool search --name '^setup$' | head -n 1)"
  xdotool windowfocus --sync "$window"
  # Page 1 with the offered folder, page 2 with the offered system folder, Run setup!.
  key Tab Tab Tab Return
  key Tab Tab Return
  key Return
  await_window Warning
  text="$(dump Warning)"
  [[ $text == *"Setup done."* ]] || fail "the run ends with: $text"
  answer Return
  await_window setup
  text="$(dump setup)"
  [[ $text == *"Now you have to install Vardex design packages"* ]] || fail "the reminder is: $text"
  answer Return
  await_window Confirm
  text="$(dump Confirm)"
  local ides=()
  for target in "${targets[@]}"; do
    IFS='|' read -r ide package list <<<"$target"
    ides+=("$ide")
    [[ $text == *"$ide:"$'\n'"$(description "$package") ($package)"$'\n'* ]] ||
      fail "the question does not offer $package to $ide: $text"
  done
  expect_ides_named "the question" "$text" "${ides[@]}"
  expect_buttons Confirm 'Add to the IDE' 'Not now'
}

# Fails unless the report (caption $1) says, for each target, what $2 says
# of it (a function of the target's IDE and package).
expect_report() {
  local caption=$1 says=$2 text ide package list ides=()
  await_window "$caption"
  text="$(dump "$caption")"
  for target in "${targets[@]}"; do
    IFS='|' read -r ide package list <<<"$target"
    ides+=("$ide")
    [[ $text == *"$ide:"$'\n'"$($says "$ide" "$package")"* ]] ||
      fail "the report does not say \"$ide:"$'\n'"$($says "$ide" "$package")\": $text"
  done
  expect_ides_named "the report" "$text" "${ides[@]}"
}

# Once the run is over, ends setup.exe with Escape; $1: the last message.
finish() {
  await_idle "$1"
  await_window "$title"
  xdotool windowfocus --sync "$window"
  key Escape
  await_exit 30 Escape
}

# Declined: nothing written, nothing reported.
set_ides <<<"$ides_before" || fail "reg import: $(<"$shots/reg.err")"
export_ides before
run_to_question
shot question
answer Escape
finish "\"Not now\""
export_ides after-declined
for maker in "${makers[@]}"; do
  cmp -s "$fixture/before-$maker.reg" "$fixture/after-declined-$maker.reg" ||
    fail "declining changed the keys of $maker:"$'\n'"$(diff <(values_of before) <(values_of after-declined))"
done

# Accepted: each IDE gets its package, the earlier install is replaced.
run_to_question
answer Return
accepted() {
  echo "added $2"
  [[ $1 != "$first_ide" ]] || echo "$2 replaces C:\\old\\$2"
}
expect_report Information accepted
shot report
answer Return
finish "the report"
expect_ides accepted < <(
  grep -vxF "$earlier" <<<"$ides_before"
  for target in "${targets[@]}"; do added "$target"; done
)

# The first IDE running: skipped, the others still get their packages.
set_ides <<<"$ides_before" || fail "reg import: $(<"$shots/reg.err")"
start_ide
run_to_question
answer Return
await_window Warning
text="$(dump Warning)"
[[ $text == *"$first_ide is running."* ]] || fail "the question about the running IDE is: $text"
expect_buttons Warning 'Try again' 'Skip'
shot running
answer Escape
skipped() {
  if [[ $1 == "$first_ide" ]]; then echo 'nothing added: it was running'; else echo "added $2"; fi
}
expect_report Error skipped
shot report-running
answer Return
finish "the report"
end_ide
expect_ides running < <(
  echo "$ides_before"
  for target in "${targets[@]:1}"; do added "$target"; done
)

for p in "${placed[@]}"; do
  cmp -s "$system/$p" "$lib/bpl/$p" || fail "$p is not in $system"
done
echo "ide-offer ($run_name): passed; the messages: $shots/{question,report,running,report-running}.png"
