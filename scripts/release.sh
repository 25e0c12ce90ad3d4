#!/usr/bin/env bash
# Usage: release.sh [--out DIR] [--build DIR] [--sign KEY CERT] [--timestamp URL]
# Builds setup.exe for i686 and x86_64 in Release mode, each in a folder of
# its own under the build folder (default build/release), and writes into the
# output folder (default dist) the archive vardex-setup-VERSION.zip and
# SHA256SUMS, its checksum. VERSION is the project's version in
# CMakeLists.txt, the one the version resource carries. The archive holds the
# notices of what the executables contain (tools/notices.py).
#
# --sign KEY CERT (or VARDEX_SIGN_KEY and VARDEX_SIGN_CERT, for a CI secret):
# signs both executables with Authenticode (SHA-256) through scripts/sign.sh,
# with the private key KEY and the certificate CERT (PEM files; CERT may hold
# the chain up to the root), before the checksums are made. --timestamp URL (or
# VARDEX_SIGN_TIMESTAMP) has an RFC 3161 server countersign them, so that the
# signature stays valid after the certificate expires; signing needs no
# network without it. Without a key the release is unsigned.
#
# The same commit gives the same bytes wherever and whenever it is built: the
# executables carry no link time and no build path, and the archive's entries
# are in a fixed order, dated with SOURCE_DATE_EPOCH (by default the time of
# the commit checked out), which is also the signing time. The toolchain's
# package versions, which the notices name, and the signing tool's are part
# of the input; a time stamp is not reproducible.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

out="$root/dist"
build="$root/build/release"
key="${VARDEX_SIGN_KEY:-}"
cert="${VARDEX_SIGN_CERT:-}"
timestamp="${VARDEX_SIGN_TIMESTAMP:-}"
usage="usage: $0 [--out DIR] [--build DIR] [--sign KEY CERT] [--timestamp URL]"
while (($#)); do
  case $1 in
    --out) out="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --sign) (($# >= 3)) || { echo "$usage" >&2; exit 2; }; key="$2" cert="$3"; shift 3 ;;
    --timestamp) timestamp="$2"; shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
if [[ -n $key || -n $cert ]]; then
  [[ -f $key && -f $cert ]] || { echo "release.sh: --sign needs a key file and a certificate file" >&2; exit 2; }
elif [[ -n $timestamp ]]; then
  echo "release.sh: --timestamp without --sign" >&2
  exit 2
fi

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

# Signed copies, so that the build folders keep what the linker made.
exes=("$build/i686/setup.exe" "$build/x86_64/setup.exe")
if [[ -n $key ]]; then
  for arch in i686 x86_64; do
    mkdir -p "$build/signed/$arch"
    bash "$root/scripts/sign.sh" "$key" "$cert" "$build/$arch/setup.exe" \
      "$build/signed/$arch/setup.exe" "$timestamp"
  done
  exes=("$build/signed/i686/setup.exe" "$build/signed/x86_64/setup.exe")
  echo "release.sh: signed with $(openssl x509 -noout -subject -in "$cert")"
fi

python3 "$root/tools/notices.py" --out "$build/NOTICES.txt"
python3 "$root/tools/release_archive.py" --version "$(<"$build/x86_64/version.txt")" \
  --readme "$root/README.md" --notices "$build/NOTICES.txt" --i686 "${exes[0]}" \
  --x86_64 "${exes[1]}" --out "$out"
