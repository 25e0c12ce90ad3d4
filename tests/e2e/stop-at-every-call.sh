#!/usr/bin/env bash
# A setup run stopped at each call that it makes through the system seam: the
# test copy of setup.exe (tests/e2e/stop_at_call.cpp) ends its own process at
# the k-th call. The run copies a library into the system folder, and its
# messages and the offer to add the design packages to the IDEs are answered
# with Enter, so that it also writes the IDEs' lists of packages.
#
# With no ENTRY: the run where nothing fails, stopped at every STRIDE-th call
# (and the last). With ENTRY...: for each, a run whose first call of ENTRY
# fails, stopped at each call that only the failure brings and at every
# STRIDE-th of the others (and the last), so that stops also land on the paths
# that only a failure opens: MoveFileEx (the rename over a package; the file
# in use that it meets is tried again after a pause), CopyFile (the temporary
# copy, which a full volume leaves half written), RegSetValueEx (a package's
# new value in an IDE's list), RegDeleteValue (an earlier install's value).
#
# After each stop, and at the end of each failing run: every package in the
# system folder is whole, old or new, at most one temporary file is left and
# the library is as it was; every IDE still lists each package file that it
# listed before the run (at its old path or its new one), no value has gone
# from the IDEs' keys but an earlier install's that the run replaces, and
# none has come but the new ones. Then a run that stops nowhere ends with
# "Setup done.", the new packages, no temporary file, and the IDEs' lists
# with the new values and without the earlier installs.
#
# Usage: stop-at-every-call.sh STOP_AT_CALL_SETUP_EXE WINDUMP_EXE PACKAGES
#          STRIDE [ENTRY...]
#   PACKAGES: the test packages of the build's own machine
#   (build/ARCH/packages/x86 or x64), which the system folder that setup
#   offers here takes: the test copy answers it as the system folder.
# Needs DISPLAY and the Wine prefix that scripts/test.sh makes, as e2e.sh.
set -euo pipefail

(($# >= 4)) || {
  echo "usage: $0 STOP_AT_CALL_SETUP_EXE WINDUMP_EXE PACKAGES STRIDE [ENTRY...]" >&2
  exit 2
}
exe="$(realpath "$1")"
windump="$(realpath "$2")"
packages="$(realpath "$3")"
stride=$4
failing_entries=("${@:5}")
machine="$(basename "$packages")"
[[ $machine == x86 || $machine == x64 ]] || { echo "PACKAGES: a folder x86 or x64" >&2; exit 2; }
: "${DISPLAY:?stop-at-every-call.sh needs an X display; scripts/test.sh starts Xvfb}"
export WINEPREFIX="${WINEPREFIX:-$(dirname "$windump")/wineprefix}" WINEDEBUG="${WINEDEBUG:--all}"
WINE="${WINE:-wine}"
title="Vardex Setup"

# setup starts in lib/start and so offers lib on page 1; page 2 offers sys.
work="$(mktemp -d /dev/shm/vardex-stop.XXXXXX)"
lib="$work/lib" sys="$work/sys"
# What setup prints (the calls it makes) and Wine's output, of the latest run.
shots="$work" exit_file="$work/exit-code" pid_file="$work/pid"
log="$work/wine.log" out="$work/wine.log"
work_windows="Z:${work//\//\\}" # as Windows names it
# The folder, as Windows names it, where the IDEs are to find the packages.
registered="$work_windows\\sys"
# Where each setup.exe writes what the IDEs' keys hold as it starts and ends.
export VARDEX_SYSTEM_DIR="$registered" VARDEX_IDES_SEEN="$work_windows\\ides"

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

cleanup() {
  kill_setup
  # Other tests expect no IDE in the prefix.
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[-%s]\r\n\r\n[-%s]\r\n' \
    'HKEY_CURRENT_USER\Software\Borland' 'HKEY_CURRENT_USER\Software\Embarcadero' >"$work/no-ides.reg"
  "$WINE" reg import "$work_windows\\no-ides.reg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "stop-at-every-call: $*" >&2
  [[ ! -s $log ]] || { echo "--- Wine's output:" >&2; tail -n 30 "$log" >&2; }
  exit 1
}

mkdir -p "$work/versions"
for version in old new twiceA twiceB; do
  head -c $((4000 + RANDOM % 4000)) /dev/urandom >"$work/versions/$version"
done
sum() { if [[ -e $1 ]]; then sha256sum <"$1" | cut -d' ' -f1; else echo absent; fi; }
old="$(sum "$work/versions/old")" new="$(sum "$work/versions/new")"
twiceA="$(sum "$work/versions/twiceA")" twiceB="$(sum "$work/versions/twiceB")"

# The IDEs before each run, one value a line, "KEY: NAME = DATA" below
# HKEY_CURRENT_USER\Software ("KEY:" alone: a key without values). Delphi 6
# lists an earlier install of dclvardex.bpl and one of its own packages, and
# has another earlier install switched off; C++Builder 6's list is empty; RAD
# Studio 12 lists an earlier install of dclvardex290.bpl in its 32-bit
# edition's list and one in its 64-bit edition's, which also has one of its
# own packages and an earlier install switched off.
ides_before='Borland\Delphi\6.0\Known Packages: C:\old\dclvardex.bpl = Vardex Standard Components
Borland\Delphi\6.0\Known Packages: $(DELPHI)\Bin\dclstd60.bpl = Borland Standard Components
Borland\Delphi\6.0\Disabled Packages: D:\Components\Vardex\DCLVARDEX.BPL = Vardex Standard Components
Borland\C++Builder\6.0\Known Packages:
Embarcadero\BDS\23.0\Known Packages: C:\old\Win32\dclvardex290.bpl = Vardex Standard Components 12
Embarcadero\BDS\23.0\Known Packages x64: C:\old\Win64\dclvardex290.bpl = Vardex Standard Components 12
Embarcadero\BDS\23.0\Known Packages x64: $(BDS)\Bin64\dclstd290.bpl = Embarcadero Standard Components
Embarcadero\BDS\23.0\Disabled Packages x64: D:\Components\Vardex\Win64\dclvardex290.bpl = Vardex Standard Components 12'
# The library's real packages, of the build's machine, which the system
# folder takes: a design package and the run-time package of the library
# that it needs. What a run adds to the IDEs' lists and what it replaces
# there: Delphi 6 and C++Builder 6 get a 32-bit package; they have no 64-bit
# edition, and the 64-bit build's package is for RAD Studio 12's, whose list
# is apart from its 32-bit edition's (the earlier install there stays).
case $machine in
  x86)
    real_packages=(dclvardex.bpl vardexrt.bpl)
    ides_added="Borland\\Delphi\\6.0\\Known Packages: $registered\\dclvardex.bpl = Vardex Standard Components
Borland\\C++Builder\\6.0\\Known Packages: $registered\\dclvardex.bpl = Vardex Standard Components"
    ides_replaced="$(grep -F -e 'C:\old\dclvardex.bpl' -e 'DCLVARDEX.BPL' <<<"$ides_before")"
    ;;
  x64)
    real_packages=(dclvardex290.bpl vardexrt290.bpl)
    ides_added="Embarcadero\\BDS\\23.0\\Known Packages x64: $registered\\dclvardex290.bpl = Vardex Standard Components 12"
    ides_replaced="$(grep -F 'Win64\dclvardex290' <<<"$ides_before")"
    ;;
esac
for p in "${real_packages[@]}"; do
  [[ -f $packages/$p ]] || fail "no test package $packages/$p"
done
# Sorted and compared byte by byte.
csort() { LC_ALL=C sort "$@"; }
ccomm() { LC_ALL=C comm "$@"; }
printf '%s\n' "$ides_before" >"$work/ides-before"
ides_after="$(csort <(grep -vxF "$ides_replaced" <<<"$ides_before" | grep -v ':$') <(echo "$ides_added"))"

# A library of two folders, a package that replaces an older one, a name
# found twice, a file that is no package, and the real packages; the system
# folder holds the older version. The next setup.exe sets the IDEs' keys as
# above as it starts (tests/e2e/stop_at_call.cpp).
fixture() {
  rm -rf "$lib" "$sys"
  mkdir -p "$lib/start" "$lib/A" "$lib/B" "$sys"
  cp "$work/versions/new" "$lib/A/StopNew.bpl"
  cp "$work/versions/twiceA" "$lib/A/StopTwice.bpl"
  cp "$work/versions/twiceB" "$lib/B/StopTwice.bpl"
  echo "no package" >"$lib/A/notes.txt"
  for p in "${real_packages[@]}"; do cp "$packages/$p" "$lib/B/$p"; done
  cp "$work/versions/old" "$sys/StopNew.bpl"
  library="$(cd "$lib" && find . -type f -exec sha256sum {} + | sort)"
  set_ides=1
}

temporaries() { compgen -G "$sys/~vardex*.tmp" || true; }

# The values in the IDEs' keys that the latest setup.exe found as it started
# ($1 "start") or left as it ended ("end"), sorted.
ides_seen() {
  [[ -f $work/ides.$1 ]] || fail "setup.exe wrote no $work/ides.$1"
  grep ' = ' "$work/ides.$1" | csort || true
}

# Each IDE (its lists of one edition) and the package files it lists, one
# "IDE: FILE" a line, the file's name in lower case, from values as in
# $ides_before.
listed_files() {
  awk '{
    key = substr($0, 1, index($0, ":") - 1); rest = substr($0, index($0, ":") + 2)
    if (rest == "") next
    name = substr(rest, 1, index(rest, " = ") - 1)
    ide = key; sub(/\\(Known|Disabled) Packages/, "", ide)
    n = split(name, parts, "\\"); print ide ": " tolower(parts[n])
  }' | csort -u
}

# The IDEs' keys as the latest setup.exe found them ($2 "start") or left them
# ("end"): each IDE still lists every package file that it listed before
# the run, no value has gone but an earlier install that the run replaces,
# none has come but the new ones. With $3 "complete": as a run to its end
# leaves them.
check_ides() {
  local what=$1 now wrong
  now="$(ides_seen "$2")"
  if [[ ${3:-} == complete ]]; then
    [[ $now == "$ides_after" ]] ||
      fail "$what: the IDEs' lists are not as a run to its end leaves them (- expected, + found):"$'\n'"$(
        diff <(echo "$ides_after") <(echo "$now") | grep '^[<>]' | sed 's/^</-/; s/^>/+/')"
    return
  fi
  wrong="$(ccomm -23 <(listed_files <<<"$ides_before") <(listed_files <<<"$now"))"
  [[ -z $wrong ]] ||
    fail "$what: an IDE no longer lists a package that it had: $wrong"$'\n'"The IDEs' keys hold:"$'\n'"$now"
  wrong="$(ccomm -23 <(grep -v ':$' <<<"$ides_before" | csort) <(echo "$now") |
    grep -vxF "$ides_replaced" || true)"
  [[ -z $wrong ]] || fail "$what: a value has gone from an IDE's keys: $wrong"
  wrong="$(ccomm -13 <(grep -v ':$' <<<"$ides_before" | csort) <(echo "$now") |
    grep -vxF "$ides_added" || true)"
  [[ -z $wrong ]] || fail "$what: a value has come into an IDE's keys: $wrong"
}

# Starts setup, stopping at call $1 (0: nowhere) with the first call of
# entry $2 (none if empty) failing, and presses "Run setup!" with the offered
# folders.
start_run() {
  export VARDEX_STOP_AT="$1" VARDEX_FAIL_AT="${2:-}"
  if ((set_ides)); then
    export VARDEX_IDES_SET="$work_windows\\ides-before"
  else
    unset VARDEX_IDES_SET
  fi
  set_ides=0
  rm -f "$work/ides.start" "$work/ides.end"
  start_setup "$lib/start"
  await_window "$title"
  # The task-bar entry: the application's window, titled after setup.exe,
  # which is no message.
  app_window="$(xdotool search --name '^setup$' | head -n 1)"
  xdotool windowfocus --sync "$window"
  key Tab Tab Tab Return
  key Tab Tab Return
  key Return
}

# The run's messages: its end ("Setup done." or its failures), the reminder,
# the offer and the report of what was added to the IDEs.
messages='(Warning|Error|setup|Confirm|Information)'

# Answers each message with Enter as it comes, until setup.exe ends or, with
# $1 "idle", the run is over and "Run setup!" can be pressed again; then quits
# with Escape. (A run shows its first message only once it has copied: until
# then "Run setup!" may not be pressed yet.)
answer_messages() {
  local deadline=$((SECONDS + 120)) answered='' w name
  while running && ((SECONDS < deadline)); do
    if [[ ${1:-} == idle && -n $answered ]] &&
      "$WINE" "$windump" "$title" 2>/dev/null | tr -d '\r' | grep -q '^ *Button "Run setup!" visible$'; then
      xdotool windowfocus --sync "$(windows_named "$title" | head -n 1)"
      key Escape
      await_exit 60 "the run's end: Escape"
      return
    fi
    for w in $(windows_named "$messages"); do
      # Wine may give the next message the X window of the one answered; two
      # messages in a row never share a caption.
      name="$(xdotool getwindowname "$w" 2>/dev/null)" || continue
      [[ "$w $name" != "$answered" ]] || continue
      answered="$w $name"
      # It goes when answered, or with the process.
      xdotool windowfocus --sync "$w" 2>/dev/null && key Return || true
    done
    sleep 0.1
  done
  running || return 0
  fail "setup.exe still running 120 s after Run setup!"
}

# Waits for a message whose caption $1 matches, fails unless the caption is
# $2 (telling $3 and the message's text), and answers it with Enter.
expect_message() {
  await_window "$1"
  local caption
  caption="$(xdotool getwindowname "$window")"
  [[ $caption == "$2" ]] || fail "$3: $("$WINE" "$windump" "$caption" 2>/dev/null | tr -d '\r')"
  xdotool windowfocus --sync "$window"
  key Return
}

# Answers the messages of a run that fails nothing, as a user would, and
# quits. "Setup done." is the one message at a run's end captioned "Warning"
# (one telling of failures is "Error", of packages left out "Information");
# the IDEs' report is "Error" where something failed.
finish_run() {
  expect_message '(Warning|Error|Information)' Warning "$1: the run ends with"
  expect_message setup setup
  expect_message Confirm Confirm
  expect_message '(Information|Error)' Information "$1: the IDEs' report"
  await_window "$title"
  xdotool windowfocus --sync "$window"
  key Escape
  await_exit 60 "$1: Escape"
}

# A run that stops nowhere, named $1, after the stop that $2 names (if any),
# whose IDEs' keys it checks as it found them when it started. Then: "Setup
# done.", the new packages, no temporary file, the IDEs' lists with the new
# values.
complete_run() {
  start_run 0
  finish_run "$1"
  [[ -z ${2:-} ]] || check_ides "$2" start
  [[ $(sum "$sys/StopNew.bpl") == "$new" ]] || fail "$1: StopNew.bpl is not the new version"
  [[ -z $twice || $(sum "$sys/StopTwice.bpl") == "$twice" ]] ||
    fail "$1: StopTwice.bpl is not the one met last"
  local p
  for p in "${real_packages[@]}"; do
    cmp -s "$sys/$p" "$packages/$p" || fail "$1: $p is not in the system folder"
  done
  [[ -z $(temporaries) ]] || fail "$1: temporary file left: $(temporaries)"
  check_ides "$1" end complete
}

# What a stop or a failure may leave in the folders: each package whole, at
# most one temporary file, the library as it was.
check_files() {
  local what=$1 p
  case $(sum "$sys/StopNew.bpl") in
    "$old" | "$new") ;;
    *) fail "$what: StopNew.bpl is neither the old version nor the new one" ;;
  esac
  case $(sum "$sys/StopTwice.bpl") in
    absent | "$twiceA" | "$twiceB") ;;
    *) fail "$what: StopTwice.bpl is no whole version" ;;
  esac
  for p in "${real_packages[@]}"; do
    [[ ! -e $sys/$p ]] || cmp -s "$sys/$p" "$packages/$p" || fail "$what: $p is not whole"
  done
  (($(temporaries | wc -l) <= 1)) || fail "$what: more than one temporary file: $(temporaries)"
  [[ $(cd "$lib" && find . -type f -exec sha256sum {} + | sort) == "$library" ]] ||
    fail "$what: the library changed"
}

# A stop at call $1 of a run where the first call of entry $2 (none if
# empty) failed: what check_files and check_ides ask, and the next run
# completes.
stop_at() {
  local k=$1 failing=${2:-} status at what
  fixture
  start_run "$k" "$failing"
  answer_messages
  status="$(<"$exit_file")"
  at="$(tr -d '\r' <"$out" | grep '^stop-at: call ' | tail -n 1)"
  what="k = $k (${at#stop-at: call $k })"
  [[ -z $failing ]] || what="$what, the first $failing made to fail"
  [[ $status == 9 && $at == "stop-at: call $k "* ]] || fail "$what: no stop there (exit $status, last: $at)"
  check_files "$what"
  complete_run "$what, then a run to its end" "$what"
  echo "stop-at-every-call: $what: whole, and the next run completed"
}

calls_of() { tr -d '\r' <"$out" | grep '^stop-at: call ' || true; }

fixture
twice= # the one the walk meets last: the run below tells which
complete_run "the run that stops nowhere"
clean_calls="$(calls_of)"
calls="$(grep -c . <<<"$clean_calls" || true)"
((calls > 0)) || fail "the run that stops nowhere reported no calls"
twice="$(sum "$sys/StopTwice.bpl")"
[[ $twice == "$twiceA" || $twice == "$twiceB" ]] || fail "no whole StopTwice.bpl after a run to its end"

if ((${#failing_entries[@]} == 0)); then
  stops=0
  for ((k = 1; k <= calls; k += stride)); do
    ((k + stride <= calls)) || k=$calls
    stop_at "$k"
    stops=$((stops + 1))
  done
  echo "stop at every call: $calls call points, $stops stops (stride $stride), each checked, none broken"
fi

entries() { cut -d' ' -f4; }
for entry in "${failing_entries[@]}"; do
  failed="$(grep -m 1 " $entry\$" <<<"$clean_calls" | cut -d' ' -f3)"
  [[ -n $failed ]] || fail "the run that stops nowhere makes no call of $entry"
  # The failing run to its end, for its calls; its messages may be of any
  # kind. What it leaves is checked as a stop's.
  fixture
  start_run 0 "$entry"
  answer_messages idle
  failing="$(calls_of)"
  failing_calls="$(grep -c . <<<"$failing" || true)"
  [[ $(sed -n "${failed}p" <<<"$failing") == "stop-at: call $failed $entry" ]] ||
    fail "the failing run's call $failed is not the first $entry"
  check_files "the run whose first $entry (call $failed) failed, at its end"
  check_ides "the run whose first $entry (call $failed) failed, at its end" end
  # The calls that only the failure brings, where a clean run has none (its
  # answer to the failure, a second try), are each stopped at; of the rest,
  # which clean runs stop at already, every STRIDE-th and the last.
  own=" $(diff --old-line-format= --unchanged-line-format= --new-line-format='%dn ' \
    <(entries <<<"$clean_calls") <(entries <<<"$failing") || true)"
  stops=0 owned=0
  for ((k = failed + 1; k <= failing_calls; k++)); do
    if [[ $own == *" $k "* ]]; then
      owned=$((owned + 1))
    elif (((k - failed - 1) % stride && k < failing_calls)); then
      continue
    fi
    stop_at "$k" "$entry"
    stops=$((stops + 1))
  done
  echo "stop at every call after call $failed, the first $entry, failed: $failing_calls call" \
    "points, $stops stops ($owned at each call only the failure brings, of the rest stride" \
    "$stride), each checked, none broken"
done
