#!/usr/bin/env bash
# Builds the release twice, from two copies of the sources in folders of
# different names, one after the other, and fails unless both give the same
# bytes: both executables, the archive and its checksums. Works in a
# temporary folder of its own and leaves nothing behind.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/vardex-release.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The sources' time, set once for both builds, as release.sh would take it.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)"
export SOURCE_DATE_EPOCH

copies=(a "second copy, elsewhere")
for copy in "${copies[@]}"; do
  src="$work/$copy/src"
  mkdir -p "$src"
  tar -C "$root" --exclude=./.git --exclude=./build --exclude=./dist -cf - . | tar -C "$src" -xf -
  echo "release-repro: building in $src"
  bash "$src/scripts/release.sh" --build "$work/$copy/build" --out "$work/$copy/dist" >"$work/$copy.log" 2>&1 ||
    { cat "$work/$copy.log" >&2; exit 1; }
done

a="$work/${copies[0]}" b="$work/${copies[1]}"
status=0
same() {
  if cmp -s "$a/$1" "$b/$1"; then
    echo "release-repro: same bytes: $1"
  else
    echo "release-repro: $1 differs; first differing bytes (offset, octal):" >&2
    cmp -l "$a/$1" "$b/$1" 2>&1 | head -n 8 >&2
    status=1
  fi
}
zips=("$a"/dist/*.zip)
[[ -f ${zips[0]} ]] || { echo "release-repro: no archive in $a/dist" >&2; exit 1; }
same build/i686/setup.exe
same build/x86_64/setup.exe
same "dist/$(basename "${zips[0]}")"
same dist/SHA256SUMS
(cd "$a/dist" && sha256sum -c --quiet SHA256SUMS) || status=1
exit $status
