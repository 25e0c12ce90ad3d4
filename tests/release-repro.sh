#!/usr/bin/env bash
# Builds the release twice, from two copies of the sources in folders of
# different names, one after the other, both signed with the same throwaway
# key and self-signed certificate, and fails unless both give the same bytes:
# both executables, unsigned and signed, the archive and its checksums. And
# unless the signatures verify against that certificate, signing left the
# resources as they were, and the archive holds what it should. Works in a
# temporary folder of its own and leaves nothing behind.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/vardex-release.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# The sources' time, set once for both builds, as release.sh would take it.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)"
export SOURCE_DATE_EPOCH

# A code-signing key and certificate of a publisher that exists nowhere else.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
  -days 3650 -subj "/CN=Vardex Test Publisher" -addext "keyUsage=critical,digitalSignature" \
  -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1

copies=(a "second copy, elsewhere")
for copy in "${copies[@]}"; do
  src="$work/$copy/src"
  mkdir -p "$src"
  tar -C "$root" --exclude=./.git --exclude=./build --exclude=./dist -cf - . | tar -C "$src" -xf -
  echo "release-repro: building in $src"
  bash "$src/scripts/release.sh" --build "$work/$copy/build" --out "$work/$copy/dist" \
    --sign "$work/key.pem" "$work/cert.pem" >"$work/$copy.log" 2>&1 ||
    { cat "$work/$copy.log" >&2; exit 1; }
done

a="$work/${copies[0]}" b="$work/${copies[1]}"
status=0
same() {
  if cmp -s "$a/$1" "$b/$1"; then
    echo "release-repro: same bytes: $1"
  else
    echo "release-repro: $1 differs; first differing bytes (offset, octal):" >&2
    { cmp -l "$a/$1" "$b/$1" 2>&1 || true; } | head -n 8 >&2 || true
    status=1
  fi
}
zips=("$a"/dist/*.zip)
[[ -f ${zips[0]} ]] || { echo "release-repro: no archive in $a/dist" >&2; exit 1; }
same build/i686/setup.exe
same build/x86_64/setup.exe
same build/signed/i686/setup.exe
same build/signed/x86_64/setup.exe
same "dist/$(basename "${zips[0]}")"
same dist/SHA256SUMS
(cd "$a/dist" && sha256sum -c --quiet SHA256SUMS) || status=1

windres=${WINDRES:-x86_64-w64-mingw32-windres}
for arch in i686 x86_64; do
  signed="$a/build/signed/$arch/setup.exe"
  if out=$(osslsigncode verify -CAfile "$work/cert.pem" -in "$signed" 2>&1); then
    echo "release-repro: $arch signature verified: $(grep -E '^(Message digest algorithm|\s+Subject|\s+Signing time|Signature verification)' <<<"$out" | sort -u | tr -s ' \t\n' ' ')"
  else
    echo "release-repro: osslsigncode does not accept the $arch signature:" >&2
    echo "$out" >&2
    status=1
  fi
  if cmp -s <("$windres" -J coff -O rc -i "$a/build/$arch/setup.exe") <("$windres" -J coff -O rc -i "$signed"); then
    echo "release-repro: $arch resources unchanged by signing"
  else
    echo "release-repro: signing changed the $arch resources" >&2
    status=1
  fi
done

listing=$(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "${zips[0]}")
echo "release-repro: the archive holds:"
sed 's/^/  /' <<<"$listing"
name=$(basename "${zips[0]}" .zip)
want=$(printf '%s\n' "$name/setup.exe" "$name/x86_64/setup.exe" "$name/README.txt" "$name/NOTICES.txt" "$name/SHA256SUMS")
[[ $listing == "$want" ]] || { echo "release-repro: want exactly:"$'\n'"$want" >&2; status=1; }
# The archive's executables are the signed ones.
for entry in setup.exe x86_64/setup.exe; do
  arch=i686
  [[ $entry == x86_64/* ]] && arch=x86_64
  python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' \
    "${zips[0]}" "$name/$entry" | cmp -s - "$a/build/signed/$arch/setup.exe" ||
    { echo "release-repro: the archive's $entry is not the signed $arch build" >&2; status=1; }
done
exit $status
