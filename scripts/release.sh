#!/usr/bin/env bash
# Usage: release.sh [--out DIR] [--build DIR]
# Builds setup.exe for i686 and x86_64 in Release mode, each in a folder of
# its own under the build folder (default build/release), and writes into the
# output folder (default dist) the archive vardex-setup-VERSION.zip and
# SHA256SUMS, its checksum. VERSION is the project's version in
# CMakeLists.txt, the one the version resource carries.
#
# The same commit gives the same bytes wherever and whenever it is built: the
# executables carry no link time and no build path, and the archive's entries
# are in a fixed order, dated with SOURCE_DATE_EPOCH (by default the time of
# the commit checked out).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

out="$root/dist"
build="$root/build/release"
while (($#)); do
  case $1 in
    --out) out="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    *) echo "usage: $0 [--out DIR] [--build DIR]" >&2; exit 2 ;;
  esac
done

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null)" || {
    echo "release.sh: not a git checkout; set SOURCE_DATE_EPOCH to the sources' time" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH

for arch in i686 x86_64; do
  cmake -S "$root" -B "$build/$arch" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build/$arch" -j2 --target setup
done

python3 "$root/tools/release_archive.py" --version "$(<"$build/x86_64/version.txt")" \
  --readme "$root/README.md" --i686 "$build/i686/setup.exe" \
  --x86_64 "$build/x86_64/setup.exe" --out "$out"
