#!/usr/bin/env bash
# Runs the folder-list tests and the double-byte tests of the GUI test program
# once more, and the end-to-end test of folder names in that code page
# (tests/e2e/folder-names.sh --cp932), in a Wine prefix whose ANSI code page
# is 932 (Japanese): Wine
# takes the code page from the locale, which is generated here into a folder
# of the build's own, so the machine needs no Japanese locale installed.
#
# Usage: codepage932.sh ARCH GUI_TESTS_EXE SETUP_EXE   (ARCH: x86_64 or i686)
# Needs DISPLAY (scripts/test.sh starts Xvfb). Uses its own prefix,
# wineprefix-ja beside the program, and its own Wine server, which it ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/common.sh"
arch=$1
tests="$(realpath "$2")"
setup="$(realpath "$3")"
build="$(dirname "$tests")"
: "${DISPLAY:?codepage932.sh needs an X display; scripts/test.sh starts Xvfb}"

# The locale's sources come with Debian's locales package (scripts/deps.sh).
export LOCPATH="$build/locale"
if [[ ! -f $LOCPATH/ja_JP.UTF-8/LC_CTYPE ]]; then
  mkdir -p "$LOCPATH"
  localedef -i ja_JP -f UTF-8 "$LOCPATH/ja_JP.UTF-8"
fi
export LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 2>/dev/null

wine_env "$arch" "$build/wineprefix-ja"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
make_prefix
start_wine
keep_desktop "$build/desktop_keeper.exe"
export WINEDEBUG=-all,err+all
cd "$build"
"$WINE" "$tests" --gtest_filter='CodePage932.*:DirList.*' </dev/null
bash "$root/tests/e2e/folder-names.sh" --cp932 "$setup"
