#!/usr/bin/env bash
# Installs what is missing, builds the x86_64 programs if needed and runs the
# setup-run benchmark under Wine, on Xvfb unless DISPLAY is set. Arguments go
# to the benchmark: [--files N] [--folders M] [--repeat R].
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/common.sh"

bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" x86_64 >/dev/null

# A prefix of its own: test.sh remakes build/x86_64/wineprefix on every run.
wine_env x86_64 "$root/build/bench-wineprefix"
xvfb_pid=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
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

"$WINE" "$root/build/x86_64/run_bench.exe" "$@" </dev/null
