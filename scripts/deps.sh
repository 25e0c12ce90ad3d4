#!/usr/bin/env bash
# Installs what building and testing need on Debian 12; quick when all of it
# is there already. Runs apt-get as root, through sudo for other users.
set -euo pipefail

packages=(
  cmake make python3
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  googletest
  wine wine64
  xvfb xauth xdotool imagemagick x11-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -qx 'install ok installed' ||
    missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "deps.sh: installing ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q)
"${apt[@]}" update </dev/null
# No recommends: the same set the development machines have. Wine's
# recommends alone add hundreds of megabytes, its own fonts among them, and
# those change how the dialog renders.
"${apt[@]}" install --no-install-recommends "${missing[@]}" </dev/null
