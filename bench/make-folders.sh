#!/usr/bin/env bash
# Usage: make-folders.sh DIR N...
# Lays out the folders that picker_bench measures on: DIR/open/nN with N
# subfolders for each N (names in mixed letter case, with blanks and dots),
# and DIR/start/small. Made natively: through Wine each folder costs a
# millisecond or more.
set -euo pipefail
dir="${1:?usage: $0 DIR N...}"
shift
mkdir -p "$dir/start/small" "$dir/open"
for n in "$@"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "make-folders: not a count: '$n'" >&2; exit 2; }
  mkdir "$dir/open/n$n"
  (cd "$dir/open/n$n" &&
    awk -v n="$n" 'BEGIN {
      split("Lib |lib_|LIB|Source.|src-", stem, "|")
      for (i = 0; i < n; i++) printf "%s%d%c", stem[i % 5 + 1], i, 0
    }' | xargs -0 mkdir)
done
