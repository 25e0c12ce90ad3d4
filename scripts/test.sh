#!/usr/bin/env bash
# Installs what is missing, builds both architectures and runs every test on
# both: ctest in build/x86_64 and in build/i686 at the same time, each with an
# Xvfb, a fresh Wine prefix of its own kind and a Wine server of its own. Each
# build's output goes whole to build/ARCH/test.log, printed once both are
# done, followed by the summary lines of both. Fails if either fails.
#
#   scripts/test.sh [ARCH...] [-- CTEST-ARGS...]
#
# narrows a run while working on one thing: only the architectures named, and
# ctest's own selection (-R regex, say). CI and the README call it bare.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/common.sh"
run_without_address_randomization bash "$root/scripts/test.sh" "$@"

archs=()
while (($#)) && [[ $1 != -- ]]; do archs+=("$1"); shift; done
(($#)) && shift
ctest_args=("$@")
[[ ${#archs[@]} -gt 0 ]] || archs=(x86_64 i686)

bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" "${archs[@]}"

# Mounting needs root (CI runs as root); others go through sudo.
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

# One architecture's run, in a subshell of its own: its Xvfb, Wine server and
# small volume are ended when it ends.
xvfb_pid=
cleanup() {
  [[ -z ${WINEPREFIX:-} ]] || wineserver -k >/dev/null 2>&1 || true
  [[ -z ${WINEPREFIX:-} ]] || unmount_small_volume
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}

# Lazily: a Wine process that the server has not yet reaped may still hold it.
unmount_small_volume() {
  if mountpoint -q "$WINEPREFIX/drive-small" 2>/dev/null; then
    "${sudo[@]}" umount -l "$WINEPREFIX/drive-small" || echo "test.sh: could not unmount drive S:" >&2
  fi
}

# Runs ctest in build/$1 with a fresh prefix, so that no test sees what an
# earlier run left behind.
run_tests() {
  local arch=$1 build="$root/build/$1" started=$SECONDS status=0
  wine_env "$arch" "$build/wineprefix"
  unmount_small_volume # what a run that was cut short left
  rm -rf "$WINEPREFIX"
  echo "test.sh: $arch: making the Wine prefix"
  make_prefix
  # Keep Wine's error lines: a test that fails for a reason only Wine knows
  # (no display, a missing DLL) then says so in its output.
  export WINEDEBUG=-all,err+all

  # What the GUI tests cannot make from inside Windows: a folder link back
  # into its own tree, drive Q: on a folder of its own, and network drive V:
  # connected to the share \\vardexnas\libs (a drive added now is seen by the
  # server started below; Wine takes a network drive's name from its link).
  local loop="$WINEPREFIX/drive_c/vardex-fixtures/linkloop"
  mkdir -p "$loop/sub"
  printf 'top\n' >"$loop/Top.bpl"
  printf 'sub\n' >"$loop/sub/Sub.bpl"
  ln -s .. "$loop/sub/back"
  mkdir -p "$WINEPREFIX/drive-q"
  ln -s ../drive-q "$WINEPREFIX/dosdevices/q:"
  # Drive S:, a volume of 1 MB, for the copies that do not fit in it.
  mkdir -p "$WINEPREFIX/drive-small"
  "${sudo[@]}" mount -t tmpfs -o size=1M,mode=1777 tmpfs "$WINEPREFIX/drive-small" ||
    echo "test.sh: could not mount a small volume for drive S:; its test will fail" >&2
  ln -s ../drive-small "$WINEPREFIX/dosdevices/s:"
  mkdir -p "$WINEPREFIX/drive-n" "$WINEPREFIX/dosdevices/unc/vardexnas"
  ln -s ../../../drive-n "$WINEPREFIX/dosdevices/unc/vardexnas/libs"
  ln -s unc/vardexnas/libs "$WINEPREFIX/dosdevices/v:"

  start_wine
  keep_desktop "$build/desktop_keeper.exe"
  echo "test.sh: $arch: Wine ready in $((SECONDS - started)) s"
  # A test that fails is run once more, and fails only if it fails again;
  # the first failure's output stays in the log, and the summary names every
  # test that passed only on its second try.
  (cd "$build" && ctest --output-on-failure --timeout 120 -j2 --repeat until-pass:2 "${ctest_args[@]}" </dev/null) ||
    status=$?
  wineserver -k >/dev/null 2>&1 || true
  unmount_small_volume
  echo "test.sh: $arch: ctest exited with $status after $((SECONDS - started)) s"
  return "$status"
}

# What ctest shows only of a failing test, from its log of every test's
# output: the figures the sweeps print (how many call points and runs they
# covered), and each test that passed only on its second try, so that a
# fault that shows only now and then is seen.
summarize() {
  local arch=$1 log=$2
  [[ -f $log ]] || return 0
  grep -E '^(fault sweep|stop at every call)' "$log" | tr -d '\r' | sed "s/^/test.sh: $arch: /" || true
  awk -v arch="$arch" '
    $2 == "Test:" { name = $3 }
    /^Test Failed\./ { failed[name] = 1 }
    /^Test Passed\./ && failed[name] { print "test.sh: " arch ": passed only on its second try: " name }
  ' "$log"
}

# Runs one architecture's suite with its own display; its output goes to
# build/ARCH/test.log, its last line is the summary of ctest's exit.
run_arch() {
  local arch=$1
  trap cleanup EXIT
  start_xvfb "$root/build/$arch/xvfb.log"
  echo "test.sh: $arch: Xvfb on $DISPLAY"
  run_tests "$arch"
}

declare -A pids
for arch in "${archs[@]}"; do
  rm -f "$root/build/$arch/Testing/Temporary/LastTest.log"
  (run_arch "$arch") >"$root/build/$arch/test.log" 2>&1 </dev/null &
  pids[$arch]=$!
  echo "test.sh: $arch: testing, output in build/$arch/test.log"
done
# Ended by a signal: the suites go too.
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT

started=$SECONDS
failed=()
for arch in "${archs[@]}"; do
  wait "${pids[$arch]}" || failed+=("$arch")
done
trap - EXIT
for arch in "${archs[@]}"; do
  echo "===== test.sh: $arch: build/$arch/test.log ====="
  cat "$root/build/$arch/test.log"
done
for arch in "${archs[@]}"; do
  summarize "$arch" "$root/build/$arch/Testing/Temporary/LastTest.log"
  grep '^test.sh: .*: ctest exited with' "$root/build/$arch/test.log" || true
done
echo "test.sh: the suites of ${archs[*]} side by side took $((SECONDS - started)) s"
if ((${#failed[@]})); then
  echo "test.sh: tests failed on ${failed[*]}" >&2
  exit 1
fi
echo "test.sh: every test passed on ${archs[*]}"
