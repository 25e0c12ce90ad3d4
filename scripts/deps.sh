#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, for both builds; quick
# when all of it is there already. Runs as root, through sudo for other users.
#
# The i686 setup.exe runs under Debian's 32-bit Wine. This machine's kernel
# executes no 32-bit code, so 32-bit Linux programs (the Wine loader among
# them) are handed to qemu's user-mode emulator through binfmt_misc. Debian
# 12's own qemu (7.2) ignores MAP_FIXED_NOREPLACE and every 32-bit Wine start
# then takes minutes; the qemu of bookworm-backports does not.
set -euo pipefail

packages=(
  cmake make python3
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  googletest
  wine wine64 wine32:i386 fonts-wine
  xvfb xauth xdotool imagemagick x11-utils
  # the sources of the Japanese locale that the code page 932 tests generate
  locales
  # a Japanese font, as every Japanese Windows has one: names drawn in that
  # code page need its letters
  fonts-vlgothic
  osslsigncode openssl
)
backports=bookworm-backports
backports_packages=(qemu-user)
qemu=/usr/bin/qemu-i386
binfmt=/proc/sys/fs/binfmt_misc

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
as_root() { "${sudo[@]}" "$@"; }
apt=(as_root env DEBIAN_FRONTEND=noninteractive apt-get -y -q)

installed() { dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -qx 'install ok installed'; }

# The backports suite, from the same mirror as the machine's own Debian
# source, so that no host is written down here.
backports_source() {
  local list=/etc/apt/sources.list.d/vardex-backports.sources uri=''
  [[ -f $list ]] && return 1
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    uri="$(awk '/^URIs:/ && !found { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; found = 1; exit } }' \
      /etc/apt/sources.list.d/debian.sources)"
  fi
  if [[ -z $uri && -f /etc/apt/sources.list ]]; then
    uri="$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
      /etc/apt/sources.list)"
  fi
  [[ -n $uri ]] || { echo "deps.sh: no Debian source entry to derive $backports from" >&2; exit 1; }
  printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" "$backports" | as_root tee "$list" >/dev/null
}

update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  update=1
fi
backports_source && update=1

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
missing_backports=()
for p in "${backports_packages[@]}"; do
  # Debian 12's own qemu-user would satisfy the name but not the need.
  installed "$p" && dpkg --compare-versions "$(dpkg-query -W -f='${Version}' "$p")" ge 1:8 ||
    missing_backports+=("$p")
done

if ((${#missing[@]} + ${#missing_backports[@]} > 0)); then
  echo "deps.sh: installing ${missing[*]} ${missing_backports[*]}"
  "${apt[@]}" update </dev/null
  update=0
  # No recommends: the same set the development machines have. Wine's
  # recommends alone add hundreds of megabytes. Its own fonts (fonts-wine, a
  # few megabytes) are asked for by name: without them Wine gives the dialog
  # another face than MS Sans Serif, with other metrics, and the title bar's
  # buttons lose their Marlett glyphs.
  [[ ${#missing[@]} -eq 0 ]] || "${apt[@]}" install --no-install-recommends "${missing[@]}" </dev/null
  [[ ${#missing_backports[@]} -eq 0 ]] ||
    "${apt[@]}" install --no-install-recommends -t "$backports" "${missing_backports[@]}" </dev/null
elif ((update)); then
  "${apt[@]}" update </dev/null
fi

# Hand 32-bit ELF programs to qemu. F: the kernel opens the emulator now, so
# it is found whatever the program's own root and path look like later.
if [[ ! -e $binfmt/register ]]; then
  as_root mount -t binfmt_misc binfmt_misc "$binfmt"
fi
if [[ ! -e $binfmt/qemu-i386 ]] || ! grep -qx "interpreter $qemu" "$binfmt/qemu-i386" ||
  ! grep -qx enabled "$binfmt/qemu-i386" || ! grep -q '^flags: .*F' "$binfmt/qemu-i386"; then
  [[ ! -e $binfmt/qemu-i386 ]] || echo -1 | as_root tee "$binfmt/qemu-i386" >/dev/null
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":qemu-i386:M::$magic:$mask:$qemu:F" | as_root tee "$binfmt/register" >/dev/null
  echo "deps.sh: registered $qemu for 32-bit programs"
fi
