#!/usr/bin/env bash
# Usage: signed-start.sh SETUP_EXE WINDUMP_EXE
# Signs a copy of SETUP_EXE as a publisher would (scripts/sign.sh), with a
# throwaway key and self-signed certificate, and fails unless osslsigncode
# accepts the signature against that certificate, and the signed copy starts
# under Wine, shows its wizard and ends on Escape with exit code 0.
# Needs DISPLAY and WINEPREFIX (scripts/test.sh); WINE is the loader.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$(realpath "$1")" windump="$(realpath "$2")"
WINE="${WINE:-wine}"
work="$(mktemp -d "${TMPDIR:-/tmp}/vardex-signed.XXXXXX")"
pid=
cleanup() {
  [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "signed-start: $*" >&2; exit 1; }

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" \
  -days 3650 -subj "/CN=Vardex Test Publisher" -addext "keyUsage=critical,digitalSignature" \
  -addext "extendedKeyUsage=codeSigning" >/dev/null 2>&1
# Named setup.exe, as shipped: the program takes its title from its name.
mkdir "$work/signed"
bash "$root/scripts/sign.sh" "$work/key.pem" "$work/cert.pem" "$exe" "$work/signed/setup.exe"
osslsigncode verify -CAfile "$work/cert.pem" -in "$work/signed/setup.exe" >"$work/verify.log" 2>&1 ||
  { cat "$work/verify.log" >&2; fail "osslsigncode rejects the signature"; }
cmp -s "$exe" "$work/signed/setup.exe" && fail "signing left the file as it was"
echo "signed-start: signature verified"

(cd "$work" && exec "$WINE" "$work/signed/setup.exe") >"$work/wine.log" 2>&1 </dev/null &
pid=$!
window=
for _ in $(seq 600); do
  window="$(xdotool search --onlyvisible --name '^Vardex Setup$' 2>/dev/null | head -n 1)" || true
  [[ -n $window ]] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/wine.log" >&2; fail "the signed setup.exe exited before its window showed"; }
  sleep 0.1
done
[[ -n $window ]] || fail "no wizard window within 60 s"
"$WINE" "$windump" "Vardex Setup" 2>/dev/null | tr -d '\r' | grep -q 'SysTabControl32 .*tabs=\["Components directory"\]' ||
  fail "the wizard does not show its first page"
xdotool windowfocus --sync "$window" key Escape
code=0
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running 30 s after Escape"
wait "$pid" || code=$?
pid=
((code == 0)) || fail "exit code $code after Escape"
echo "signed-start: the signed setup.exe started, showed its wizard and ended on Escape"
