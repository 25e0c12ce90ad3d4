#!/usr/bin/env bash
# Installs what is missing, builds the x86_64 programs if needed and runs a
# benchmark under Wine, on Xvfb unless DISPLAY is set:
#
#   bench.sh [--files N] [--folders M] [--repeat R]   the setup run on a made tree
#   bench.sh --pickers [--repeat R]                   folder lists and start-up
#   bench.sh --real-trees [--repeat R]                the setup run on real library trees
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/common.sh"

mode=run
case ${1:-} in
  --pickers) mode=pickers; shift ;;
  --real-trees) mode=real-trees; shift ;;
esac

bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" x86_64 >/dev/null

# A prefix of its own: test.sh remakes build/x86_64/wineprefix on every run.
wine_env x86_64 "$root/build/bench-wineprefix"
xvfb_pid=
folders=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [[ -z $folders ]] || rm -rf "$folders"
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# Wine's server must start with the display it is to use: set up both first.
[[ -n ${DISPLAY:-} ]] || start_xvfb "$root/build/xvfb-bench.log"
make_prefix
start_wine

bin="$root/build/x86_64"
case $mode in
  run)
    "$WINE" "$bin/run_bench.exe" "$@" </dev/null
    ;;
  pickers)
    # Laid out natively in a temporary folder on the prefix's drive C:.
    folders="$(mktemp -d "$WINEPREFIX/drive_c/vardex-pickers.XXXXXX")"
    echo "bench.sh: making folders of 1000, 10000 and 50000 subfolders" >&2
    bash "$root/bench/make-folders.sh" "$folders" 1000 10000 50000
    "$WINE" "$bin/picker_bench.exe" --folders "C:\\${folders##*/}" "$@" </dev/null
    ;;
  real-trees)
    # The trees are read from the shared folder beside the repository and laid
    # out in the build folder (kept for the next run), never in the repository.
    trees="$root/build/real-trees"
    names=(jvcl SynEdit Virtual-TreeView)
    for name in "${names[@]}"; do
      [[ -e $trees/$name.made ]] ||
        bash "$root/../shared/real-trees/make-trees.sh" "$trees" "$name" >&2
    done
    for name in "${names[@]}"; do
      echo "== $name"
      # Z: is the root of the Unix file system.
      "$WINE" "$bin/run_bench.exe" --tree "Z:${trees//\//\\}\\$name" "$@" </dev/null
    done
    ;;
esac
