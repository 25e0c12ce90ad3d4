#!/usr/bin/env bash
# Usage: sign.sh KEY CERT IN OUT [TIMESTAMP_URL]
# Signs the Windows program IN into OUT with Authenticode (SHA-256): private
# key KEY and certificate CERT, PEM files (CERT may hold the chain up to the
# root). The signing time is SOURCE_DATE_EPOCH when set, so that the same
# input and key give the same bytes; an RFC 3161 time stamp from
# TIMESTAMP_URL, when given, keeps the signature valid after the certificate
# expires (and makes the bytes differ from one signing to the next).
set -euo pipefail
(($# == 4 || $# == 5)) || { echo "usage: $0 KEY CERT IN OUT [TIMESTAMP_URL]" >&2; exit 2; }
key=$1 cert=$2 in=$3 out=$4 timestamp=${5:-}
command -v osslsigncode >/dev/null || { echo "sign.sh: no osslsigncode: scripts/deps.sh installs it" >&2; exit 1; }

# The description is what the elevation prompt shows as the program's name.
args=(-certs "$cert" -key "$key" -h sha256 -n "Vardex Setup")
[[ -z ${SOURCE_DATE_EPOCH:-} ]] || args+=(-time "$SOURCE_DATE_EPOCH")
[[ -z $timestamp ]] || args+=(-ts "$timestamp")
rm -f "$out"
osslsigncode sign "${args[@]}" -in "$in" -out "$out" >/dev/null
