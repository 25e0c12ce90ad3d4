#!/usr/bin/env bash
# Configures and builds setup.exe and the tests: build/x86_64 and build/i686
# (Release). Pass an architecture to build only that one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

archs=("$@")
[[ ${#archs[@]} -gt 0 ]] || archs=(x86_64 i686)

for arch in "${archs[@]}"; do
  toolchain="$root/cmake/toolchain-$arch.cmake"
  [[ -f $toolchain ]] || { echo "build.sh: unknown architecture '$arch'" >&2; exit 2; }
  cmake -S "$root" -B "$root/build/$arch" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release
  cmake --build "$root/build/$arch" -j2
done
