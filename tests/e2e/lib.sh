# shellcheck shell=bash
# What the end-to-end scripts share (sourced). The caller sets exe, WINE,
# title, shots, exit_file and pid_file, and defines fail (and, for
# await_idle, dump: the windows of the one titled $1, as windump.exe prints
# them).

# Starts setup.exe in folder $1; its exit code lands in $exit_file, Wine's
# output in $shots/wine.log, its process id in $pid_file. The code is written
# beside $exit_file and renamed onto it: a redirection creates the file before
# it writes, and a watcher that sees it appear must never read it empty.
start_setup() {
  rm -f "$exit_file" "$exit_file.part" "$pid_file"
  (
    cd "$1"
    "$WINE" "$exe" &
    echo $! >"$pid_file"
    code=0
    wait $! || code=$?
    echo "$code" >"$exit_file.part"
    mv -f "$exit_file.part" "$exit_file"
  ) >"$shots/wine.log" 2>&1 </dev/null &
}

running() { [[ ! -e $exit_file ]]; }

# Ends setup.exe at once, as a power cut or the task manager would, and waits
# until it is gone.
kill_setup() {
  [[ -s $pid_file ]] && running || return 0
  kill -9 "$(<"$pid_file")" 2>/dev/null || true
  while running; do sleep 0.01; done
}

# Visible top-level windows titled $1, but for the application's own window
# of no size ($app_window, once known), which stands for the program on the
# task bar.
windows_named() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -vx "${app_window:-none}" || true
}

# Waits for a visible window titled $1 (default: $title) and sets window.
await_window() {
  local name="${1:-$title}" deadline=$((SECONDS + 60))
  while running && ((SECONDS < deadline)); do
    window="$(windows_named "$name" | head -n 1)"
    [[ -n $window ]] && return
    sleep 0.1
  done
  running || fail "setup.exe exited with code $(<"$exit_file") before its window \"$name\" appeared"
  fail "no window \"$name\" within 60 s"
}

# Waits up to $1 s for setup.exe to end, after $2 (for the message), and
# fails unless it ended with code 0.
await_exit() {
  local deadline=$((SECONDS + $1))
  while running && ((SECONDS < deadline)); do sleep 0.1; done
  running && fail "setup.exe still running $1 s after $2"
  [[ $(<"$exit_file") == 0 ]] || fail "setup.exe exited with code $(<"$exit_file") after $2"
}

# Waits until setup.exe's run is over, after $1 (for the message): page 3
# idle again, "Run setup!" enabled. A message open meanwhile would keep the
# run from ending: it fails at once, naming it.
await_idle() {
  local deadline=$((SECONDS + 60)) caption
  until dump "$title" | grep -q '^ *Button "Run setup!" visible$'; do
    running || fail "setup.exe exited with code $(<"$exit_file") before its run was over"
    for caption in Confirm Warning Information Error; do
      [[ -z $(windows_named "$caption") ]] || fail "after $1 a message \"$caption\" is open: $(dump "$caption")"
    done
    ((SECONDS < deadline)) || fail "the run is not over 60 s after $1"
    sleep 0.2
  done
}

# Saves the screen as $shots/$1.png once two captures in a row agree, so that
# the dialog has finished painting.
shot() {
  local png="$shots/$1.png" previous='' current
  for _ in $(seq 25); do
    import -window root "$png"
    current="$(md5sum <"$png")"
    [[ $current == "$previous" ]] && return
    previous="$current"
    sleep 0.2
  done
  fail "the screen kept changing; last capture in $png"
}

key() { xdotool key --delay 50 "$@"; }
