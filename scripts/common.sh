# shellcheck shell=bash
# Shared by test.sh and run.sh (sourced).

# Starts Xvfb on a free display, logging to $1, and exports DISPLAY; sets
# xvfb_pid for the caller to stop it.
start_xvfb() {
  local log="$1" fifo display=''
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  # Xvfb picks the display number itself and writes it once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$fifo" >"$log" 2>&1 </dev/null &
  xvfb_pid=$!
  read -r -t 30 display <"$fifo" || true
  rm -f "$fifo"
  if [[ -z $display ]]; then
    cat "$log" >&2
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$display"
}

# Exports the Wine settings for prefix $1: quiet, and without the .NET and
# HTML engines (their installers would be offered on first start) or the
# menu builder (it writes desktop entries into the user's home).
wine_env() {
  export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}
