#!/usr/bin/env bash
# Usage: bench-pickers-smoke.sh PICKER_BENCH_EXE
# Runs the folder-list and start-up benchmark once on small folders and checks
# that its figures are there and agree with the folders made; the times
# themselves are never judged. Needs DISPLAY and WINEPREFIX as scripts/test.sh
# sets them.
set -euo pipefail

exe="${1:?usage: $0 PICKER_BENCH_EXE}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sizes=(30 120)

folders="$(mktemp -d "$WINEPREFIX/drive_c/vardex-pickers.XXXXXX")"
trap 'rm -rf "$folders"' EXIT
bash "$here/../bench/make-folders.sh" "$folders" "${sizes[@]}"

# Wine's console ends lines with CR LF.
out="$("${WINE:-wine}" "$exe" --folders "C:\\${folders##*/}" --repeat 1 </dev/null | tr -d '\r')"
printf '%s\n' "$out"

smoke=bench-pickers-smoke label_width=26
source "$here/bench-figures.sh"
has_median() { [[ $(field "$1" | cut -d' ' -f1) =~ $number ]] || fail "no median for $1"; }

[[ $(field subfolders) == "${sizes[*]}" ]] || fail "subfolders: $(field subfolders)"
for n in "${sizes[@]}"; do
  [[ $(field "listed $n") == "list $n, floor $n" ]] || fail "listed $n: $(field "listed $n")"
  has_median "open $n"
  has_median "floor $n"
  [[ $(field "open / floor $n") =~ $number ]] || fail "no ratio open / floor $n"
done

largest=${sizes[-1]}
# Page 1 opens the parent of the start folder: start\small gives start with
# its one subfolder; open\nN gives open with one subfolder for each size.
[[ $(field 'start-up page 1') == "start, 1 subfolders" ]] ||
  fail "start-up page 1: $(field 'start-up page 1')"
[[ $(field "start-up, cwd $largest page 1") == "open, ${#sizes[@]} subfolders" ]] ||
  fail "start-up, cwd $largest page 1: $(field "start-up, cwd $largest page 1")"
for label in 'start-up' 'minimal dialog' "start-up, cwd $largest" "floor listing $largest"; do
  has_median "$label"
done
for label in 'start-up / minimal' 'cwd / (minimal + listing)'; do
  [[ $(field "$label") =~ $number ]] || fail "no ratio $label"
done
exit "$status"
