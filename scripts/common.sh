# shellcheck shell=bash
# Shared by test.sh and run.sh (sourced).

# Starts Xvfb on a free display, logging to $1, and exports DISPLAY and the
# X resources file (XENVIRONMENT) beside the log; sets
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
  # A desktop session loads X resources when it starts; a bare Xvfb has none.
  # Without any, libX11 looks for ~/.Xdefaults and ~/.Xdefaults-<host> anew on
  # every lookup, and Wine makes one for each font that it selects into a
  # device context: every paint. One file with the screen's own resolution
  # (96 dots per inch, which is also Wine's) is read once and kept.
  XENVIRONMENT="${log%.log}.Xresources"
  printf 'Xft.dpi: 96\n' >"$XENVIRONMENT"
  export XENVIRONMENT
}

# Exports the Wine settings for running ARCH's build ($1: x86_64 or i686) in
# prefix $2: quiet, without the .NET and HTML engines (their installers would
# be offered on first start), the menu builder (it writes desktop entries into
# the user's home) or the debugger (a crashing 32-bit process would start it
# and hang). WINE is the loader to call.
#
# Each architecture has its own kind of prefix: the i686 build runs in a
# 32-bit one, not in a 64-bit prefix's WoW64 part. With the 32-bit Wine
# installed the plain `wine` command starts the 32-bit loader, emulated, for
# every program, so the x86_64 runs name the 64-bit loader.
wine_env() {
  export WINEPREFIX="$2" WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
  case $1 in
    x86_64) export WINEARCH=win64 WINE=/usr/lib/wine/wine64 ;;
    i686) export WINEARCH=win32 WINE=/usr/lib/wine/wine ;;
    *) echo "unknown architecture '$1'" >&2; return 2 ;;
  esac
  # The loader that Wine starts further programs with.
  export WINELOADER="$WINE"
}

# Makes $WINEPREFIX (wine_env first) unless a complete one is there. A prefix
# is marked complete only once all its settings are in and read back, and the
# mark names the settings it was made with: one whose making failed or was
# cut short, or that was made with other settings, is made anew, never reused.
# A making that fails removes what it left and returns non-zero.
make_prefix() {
  local mark="$WINEPREFIX/.complete" made
  made="$(declare -f make_prefix fill_prefix link_wine_fonts | sha1sum | cut -d' ' -f1)"
  [[ $(cat "$mark" 2>/dev/null) != "$made" ]] || { link_wine_fonts; return; }
  wineserver -k >/dev/null 2>&1 </dev/null || true
  rm -rf "$WINEPREFIX"
  if ! fill_prefix; then
    wineserver -k >/dev/null 2>&1 </dev/null || true
    rm -rf "$WINEPREFIX"
    echo "make_prefix: could not make the Wine prefix $WINEPREFIX" >&2
    return 1
  fi
  printf '%s\n' "$made" >"$mark"
}

# The making itself; each step must succeed (set -e does not hold inside a
# condition, so every step says so).
fill_prefix() {
  "$WINE" wineboot -i >/dev/null 2>&1 </dev/null || return 1
  # Without a window manager, Wine makes every GUI process wait 2 s at exit
  # unless its windows are unmanaged (run.sh undoes this on a desktop).
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null ||
    return 1
  # Windows lists files whose names start with a dot; Wine hides them unless told.
  "$WINE" reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1 </dev/null ||
    return 1
  # Drive V: is a network drive (test.sh links it to a share): Wine reads the
  # kinds of its drives when its server starts.
  "$WINE" reg add 'HKLM\Software\Wine\Drives' /v v: /d network /f >/dev/null 2>&1 </dev/null ||
    return 1
  wineserver -w || return 1 # the first server saves the registry and goes
  link_wine_fonts || return 1
  # Read back what was saved: both settings, and the system folder.
  grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null &&
    grep -q '^"ShowDotFiles"="Y"' "$WINEPREFIX/user.reg" &&
    grep -q '^"v:"="network"' "$WINEPREFIX/system.reg" &&
    [[ -d $WINEPREFIX/drive_c/windows/system32 ]]
}

# Puts Wine's own fonts (Debian's fonts-wine: MS Sans Serif, Tahoma, Marlett
# and the rest) into the prefix's font folder, where Windows keeps them. This
# Wine looks for them in its data folder through a path that it cannot open,
# and without them the dialog gets another face with other metrics and the
# title bar's buttons lose their glyphs. Wine reads the folder when its server
# starts.
link_wine_fonts() {
  local fonts=/usr/share/wine/fonts
  [[ -d $fonts ]] || { echo "no $fonts: scripts/deps.sh installs fonts-wine" >&2; return 1; }
  mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
  ln -sf "$fonts"/* "$WINEPREFIX/drive_c/windows/Fonts/"
}

# Runs the calling script ("$@": the script and its arguments) again with
# the address space laid out without randomization, unless it already is.
# Debian's Wine 8 comes without Wine's preloader, which reserves the low 4 GB
# of a 64-bit process before anything else lands there. Its 64-bit loader is
# linked at 0x7d000000, and Linux starts that program's heap at a random place
# up to 1 GB above it. When the heap starts just below 0x7ffe0000 and covers
# it, Wine cannot map its shared user data there, and the process ends before
# it begins ("failed to map the shared user data: c0000018"): now and then a
# test failed on its first try for that. Without randomization the heap
# starts right after the loader, about 48 MB below. Where setarch -R is
# refused (a container's system-call filter may), the script goes on as it is
# and says so.
run_without_address_randomization() {
  local personality
  personality="$(cat /proc/self/personality 2>/dev/null || echo 0)"
  (((0x$personality & 0x0040000) == 0)) || return 0
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    exec setarch "$(uname -m)" -R "$@"
  fi
  echo "$(basename "${BASH_SOURCE[1]:-$1}"): address randomization stays on (setarch -R is refused here);" \
    "a Wine process may now and then end before it starts" >&2
}

# Starts the Wine server and Wine's services for $WINEPREFIX, detached from
# this script's output: started by a test, they would inherit its pipes and
# hold it up. Start them with DISPLAY set: a server started without a display
# breaks later GUI calls.
start_wine() {
  wineserver -p >/dev/null 2>&1 </dev/null
  "$WINE" wineboot >/dev/null 2>&1 </dev/null
}

# Starts $1 (the build's desktop_keeper.exe) on Wine's desktop and waits until
# the desktop is up. Without it Wine closes its desktop a moment after each
# test program ends, and the next program, started while it closes, may find
# none. The Wine server's end (wineserver -k) ends it.
keep_desktop() {
  local out
  out="$(mktemp)"
  "$WINE" "$1" >"$out" 2>/dev/null </dev/null &
  local deadline=$((SECONDS + 60))
  until grep -q ready "$out"; do
    if ((SECONDS >= deadline)); then
      rm -f "$out"
      echo "keep_desktop: Wine's desktop did not start within 60 s" >&2
      return 1
    fi
    sleep 0.1
  done
  rm -f "$out"
}
