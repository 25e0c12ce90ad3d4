#!/usr/bin/env bash
# Usage: screenshots.sh [OUT_DIR]     (default: docs/screenshots)
# Takes the README's pictures from the real program: builds the x86_64
# setup.exe, runs the end-to-end test on an Xvfb of its own in a Wine prefix of
# its own (build/shots-wineprefix), and keeps its screenshots of the three
# pages and the two final messages, and the message of a run that found no
# package file, cut to the dialog, as PNG files. Rerun it
# whenever the dialog changes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/common.sh"
out="$(realpath -m "${1:-$root/docs/screenshots}")"

bash "$root/scripts/deps.sh"
build="$root/build/x86_64"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target setup windump

xvfb_pid=
shots="$(mktemp -d)"
cleanup() {
  [[ -z ${WINEPREFIX:-} ]] || wineserver -k >/dev/null 2>&1 || true
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$shots"
}
trap cleanup EXIT

start_xvfb "$root/build/shots-xvfb.log"
wine_env x86_64 "$root/build/shots-wineprefix"
# A fresh prefix: one made before a font was installed keeps the old list.
rm -rf "$WINEPREFIX"
make_prefix
start_wine
E2E_SHOTS="$shots" bash "$root/tests/e2e/e2e.sh" "$build/setup.exe"
bash "$root/tests/e2e/no-packages.sh" "$build/setup.exe"
cp "$build/no-packages-shots/no-packages.png" "$shots/message-no-packages.png"

# The screen around the dialog is the bare root window: trim it away. No
# time chunks, so that an unchanged picture gives an unchanged file.
mkdir -p "$out"
for name in page1-lib page2-target page3 message-done message-reminder message-no-packages; do
  convert "$shots/$name.png" -trim +repage -strip -define png:exclude-chunks=date,time \
    "$out/$name.png"
  echo "screenshots.sh: $out/$name.png"
done
