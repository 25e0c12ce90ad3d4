#!/usr/bin/env bash
# Usage: bench-smoke.sh RUN_BENCH_EXE
# Runs the benchmark on a tiny tree and checks that its figures are there and
# agree with the tree it built; the times themselves are never judged.
# Needs DISPLAY and WINEPREFIX as scripts/test.sh sets them.
set -euo pipefail

exe="${1:?usage: $0 RUN_BENCH_EXE}"
files=300
folders=30
packages=3  # one file in a hundred

# Wine's console ends lines with CR LF.
out="$("${WINE:-wine}" "$exe" --files "$files" --folders "$folders" --repeat 1 </dev/null | tr -d '\r')"
printf '%s\n' "$out"

smoke=bench-smoke label_width=22
source "$(dirname "${BASH_SOURCE[0]}")/bench-figures.sh"

[[ $(field tree) == "$files files in $folders folders, $packages packages "* ]] ||
  fail "tree: $(field tree)"
[[ $(field 'files visited') == "floor $files, floor + queue $files, run $files, queue again $files" ]] ||
  fail "files visited: $(field 'files visited')"
[[ $(field 'packages copied') == "floor $packages, floor + queue $packages, run $packages, queue again $packages" ]] ||
  fail "packages copied: $(field 'packages copied')"
for label in 'floor' 'floor + queue' 'run' 'queue again'; do
  [[ $(field "$label" | cut -d' ' -f1) =~ $number ]] || fail "no median for $label"
done
for label in 'run / (floor + queue)' 'again / (floor+queue)' 'run / floor'; do
  [[ $(field "$label") =~ $number ]] || fail "no ratio $label"
done
paints="$(field 'Label4 paints' | cut -d' ' -f1)"
[[ $paints =~ ^[0-9]+$ ]] && ((paints >= 1 && paints <= files)) ||
  fail "Label4 paints: '$paints', expected 1 to $files"
for label in 'idle working set' 'peak working set'; do
  [[ $(field "$label" | cut -d' ' -f1) =~ $number ]] || fail "no $label"
done
exit "$status"
