#!/usr/bin/env bash
# Every include in src/ goes to its own folder or one below it:
# wizard > controls > files > base. Prints each one that does not.
#
#   tests/check-layers.sh [SRC-DIR]
set -euo pipefail
src="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../src" && pwd)}"
rank() {
  case $1 in
    wizard) echo 4 ;; controls) echo 3 ;; files) echo 2 ;; base) echo 1 ;; *) echo 0 ;;
  esac
}
bad=0 checked=0
while IFS=: read -r file _ line; do
  from="$(basename "$(dirname "$file")")"
  target="$(sed -n 's/^#include "\([^"]*\)".*/\1/p' <<<"$line")"
  to="${target%%/*}"
  checked=$((checked + 1))
  if [[ $target != */* ]] || (($(rank "$to") == 0 || $(rank "$to") > $(rank "$from"))); then
    echo "check-layers: ${file#"$src"/}: $line" >&2
    bad=$((bad + 1))
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' '^#include "' "$src")
echo "check-layers: $checked includes, $bad going up or out of the layers"
((bad == 0))
