#!/usr/bin/env bash
# A setup run stopped at each call that it makes through the system seam: the
# test copy of setup.exe (tests/e2e/stop_at_call.cpp) ends its own process at
# the k-th call, for every k of the run (or every STRIDE-th, and the last).
# Then runs where one call failed first, stopped at each later call that
# only the failure brings (or every OWN_STRIDE-th of them) and at every
# FAILED_STRIDE-th of the others (and the last), so that stops also land on the paths that only a failure opens:
# the first MoveFileEx failing (the rename over a package; the file in use
# that it meets is tried again after a pause) and the first CopyFile failing
# (the temporary copy, which a full volume leaves half written). After each
# stop every package in the system folder is whole, old or new, at most one
# temporary file is left and the library is as it was; a run that stops
# nowhere then ends with "Setup done.", the new packages and no temporary
# file.
#
# Usage: stop-at-every-call.sh STOP_AT_CALL_SETUP_EXE WINDUMP_EXE
#          [STRIDE [FAILED_STRIDE [OWN_STRIDE]]]
# Needs DISPLAY and the Wine prefix that scripts/test.sh makes, as e2e.sh.
set -euo pipefail

exe="$(realpath "$1")"
windump="$(realpath "$2")"
stride="${3:-1}"
failed_stride="${4:-$stride}"
own_stride="${5:-1}"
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
export VARDEX_SYSTEM_DIR="Z:${sys//\//\\}"
cleanup() {
  kill_setup
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "stop-at-every-call: $*" >&2
  [[ ! -s $log ]] || { echo "--- Wine's output:" >&2; tail -n 30 "$log" >&2; }
  exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkdir -p "$work/versions"
for version in old new twiceA twiceB; do
  head -c $((4000 + RANDOM % 4000)) /dev/urandom >"$work/versions/$version"
done
sum() { if [[ -e $1 ]]; then sha256sum <"$1" | cut -d' ' -f1; else echo absent; fi; }
old="$(sum "$work/versions/old")" new="$(sum "$work/versions/new")"
twiceA="$(sum "$work/versions/twiceA")" twiceB="$(sum "$work/versions/twiceB")"

# A library of two folders, a package that replaces an older one, a name
# found twice and a file that is no package; the system folder holds the
# older version.
fixture() {
  rm -rf "$lib" "$sys"
  mkdir -p "$lib/start" "$lib/A" "$lib/B" "$sys"
  cp "$work/versions/new" "$lib/A/StopNew.bpl"
  cp "$work/versions/twiceA" "$lib/A/StopTwice.bpl"
  cp "$work/versions/twiceB" "$lib/B/StopTwice.bpl"
  echo "no package" >"$lib/A/notes.txt"
  cp "$work/versions/old" "$sys/StopNew.bpl"
  library="$(cd "$lib" && find . -type f -exec sha256sum {} + | sort)"
}

temporaries() { compgen -G "$sys/~vardex*.tmp" || true; }

# Starts setup, stopping at call $1 (0: nowhere) after failing call $2 (0 or
# none: none), and presses "Run setup!" with the offered folders.
start_run() {
  export VARDEX_STOP_AT="$1" VARDEX_FAIL_AT="${2:-0}"
  start_setup "$lib/start"
  await_window "$title"
  xdotool windowfocus --sync "$window"
  key Tab Tab Tab Return
  key Tab Tab Return
  key Return
}

# Answers the run's two messages, the first one's caption matching $2, and
# quits; the first message's text goes to $report.
finish_run() {
  await_window "$2"
  report="$("$WINE" "$windump" "$(xdotool getwindowname "$window")" 2>/dev/null | tr -d '\r')"
  key Return
  await_window setup
  key Return
  await_window "$title"
  xdotool windowfocus --sync "$window"
  key Escape
  await_exit 60 "$1: Escape"
}

# A run that stops nowhere: "Setup done.", the new packages, no temporary file.
complete_run() {
  start_run 0
  finish_run "$1" Warning
  [[ $report == *'"Setup done."'* ]] || fail "$1: the run ends with: $report"
  [[ $(sum "$sys/StopNew.bpl") == "$new" ]] || fail "$1: StopNew.bpl is not the new version"
  [[ -z $twice || $(sum "$sys/StopTwice.bpl") == "$twice" ]] ||
    fail "$1: StopTwice.bpl is not the one met last"
  [[ -z $(temporaries) ]] || fail "$1: temporary file left: $(temporaries)"
}

# A stop at call $1 of a run where call $2 (0: none) failed: each package
# whole, the library as it was, and the next run completes.
stop_at() {
  local k=$1 failed=$2 status=0 at what
  fixture
  start_run "$k" "$failed"
  local deadline=$((SECONDS + 120))
  while running && ((SECONDS < deadline)); do sleep 0.05; done
  running && fail "k = $k: setup.exe still running 120 s after Run setup!"
  status="$(<"$exit_file")"
  at="$(tr -d '\r' <"$out" | grep '^stop-at: call ' | tail -n 1)"
  what="k = $k (${at#stop-at: call $k })"
  ((failed == 0)) || what="$what, call $failed made to fail"
  [[ $status == 9 && $at == "stop-at: call $k "* ]] || fail "$what: no stop there (exit $status, last: $at)"
  case $(sum "$sys/StopNew.bpl") in
    "$old" | "$new") ;;
    *) fail "$what: StopNew.bpl is neither the old version nor the new one" ;;
  esac
  case $(sum "$sys/StopTwice.bpl") in
    absent | "$twiceA" | "$twiceB") ;;
    *) fail "$what: StopTwice.bpl is no whole version" ;;
  esac
  (($(temporaries | wc -l) <= 1)) || fail "$what: more than one temporary file: $(temporaries)"
  [[ $(cd "$lib" && find . -type f -exec sha256sum {} + | sort) == "$library" ]] ||
    fail "$what: the library changed"
  complete_run "$what, then a run to its end"
  echo "stop-at-every-call: $what: whole, and the next run completed"
}

fixture
twice=  # the one the walk meets last: the run below tells which
complete_run "the run that stops nowhere"
clean_calls="$(tr -d '\r' <"$out" | grep '^stop-at: call ' || true)"
calls="$(grep -c . <<<"$clean_calls" || true)"
((calls > 0)) || fail "the run that stops nowhere reported no calls"
twice="$(sum "$sys/StopTwice.bpl")"
[[ $twice == "$twiceA" || $twice == "$twiceB" ]] || fail "no whole StopTwice.bpl after a run to its end"

stops=0
for ((k = 1; k <= calls; k += stride)); do
  ((k + stride <= calls)) || k=$calls
  stop_at "$k" 0
  stops=$((stops + 1))
done
echo "stop at every call: $calls call points, $stops stops (stride $stride), each checked, none broken"

entries() { cut -d' ' -f4; }
for entry in MoveFileEx CopyFile; do
  failed="$(grep -m 1 " $entry\$" <<<"$clean_calls" | cut -d' ' -f3)"
  [[ -n $failed ]] || fail "the run that stops nowhere makes no call of $entry"
  # The failing run to its end, for its calls; its report may be of either
  # kind.
  fixture
  start_run 0 "$failed"
  finish_run "call $failed ($entry) made to fail" '(Warning|Error)'
  failing="$(tr -d '\r' <"$out" | grep '^stop-at: call ' || true)"
  failing_calls="$(grep -c . <<<"$failing" || true)"
  # The calls that only the failure brings, where a clean run has none (its
  # answer to the failure, a second try), are each stopped at (or every
  # OWN_STRIDE-th); of the rest, which clean runs stop at already, every
  # FAILED_STRIDE-th and the last.
  own=" $(diff --old-line-format= --unchanged-line-format= --new-line-format='%dn ' \
    <(entries <<<"$clean_calls") <(entries <<<"$failing") || true)"
  stops=0 owned=0 seen=0
  for ((k = failed + 1; k <= failing_calls; k++)); do
    if [[ $own == *" $k "* ]]; then
      ((seen++ % own_stride == 0 || k == failing_calls)) || continue
      owned=$((owned + 1))
    elif (((k - failed - 1) % failed_stride && k < failing_calls)); then
      continue
    fi
    stop_at "$k" "$failed"
    stops=$((stops + 1))
  done
  echo "stop at every call after call $failed, the first $entry, failed: $failing_calls call" \
    "points, $stops stops ($owned at the $seen calls only the failure brings, of the rest" \
    "stride $failed_stride), each checked, none broken"
done
