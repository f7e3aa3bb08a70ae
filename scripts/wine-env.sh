# Sourced by the scripts that run Windows programs: Wine's 64-bit loader and
# server called directly (Debian's wrapper would pick the 32-bit loader for a
# new prefix, which then cannot run 64-bit programs); the 64-bit loader hands
# a 32-bit program to the 32-bit one itself. No debug noise (but the channels
# in TOLVANE_WINEDEBUG, which the test runner asks for), and no prompt to
# install Mono or Gecko, nor menu entries in the user's desktop, when a prefix
# is made.
#
#   source scripts/wine-env.sh PREFIX
export WINEPREFIX=$(realpath -m "$1") # Wine takes absolute paths only
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
export WINEDEBUG=-all${TOLVANE_WINEDEBUG:+,$TOLVANE_WINEDEBUG}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Starts a virtual X server for the Windows programs' windows when there is no
# display, and stops it when the calling script ends.
wine_need_display() {
  [[ -n ${DISPLAY:-} ]] && return 0
  local number
  number=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" 2>/dev/null &
  wine_xvfb=$!
  for _ in $(seq 100); do
    [[ -s $number ]] && break
    sleep 0.1
  done
  DISPLAY=:$(head -n1 "$number")
  export DISPLAY
  rm -f "$number"
}

# Makes the prefix on first use, once, however many programs start at once.
# The registry reaches the disk only when the server that holds it stops, so
# the first start waits for that: whoever copies the prefix's registry (the
# full-disk trial) finds it there. No server of the prefix may be kept up
# before this has run, or the wait would never end. A prefix made by an
# older version of this function, or before Wine could run 32-bit programs
# (it then lacks their system files), is made again.
wine_prepare_prefix() {
  local ready=$WINEPREFIX/.tolvane-ready version=3
  wine_prefix_current "$ready" "$version" && return 0
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if ! wine_prefix_current "$ready" "$version"; then
      find "$WINEPREFIX" -mindepth 1 -delete
      "$WINELOADER" wineboot --init >/dev/null 2>&1
      # Windows open in Wine's own desktop window: without a window manager
      # (Xvfb) each window that closes would wait seconds for one, and the
      # title bars would not show.
      "$WINELOADER" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
      "$WINELOADER" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f \
        >/dev/null 2>&1
      "$WINESERVER" -w
      # Wine does not find these faces where Debian puts them: without them
      # the window's Tahoma and the title bar's button glyphs (Marlett) fall
      # back to other faces.
      cp /usr/share/wine/fonts/{tahoma,tahomabd,marlett}.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
      echo "$version" >"$ready"
    fi
  ) 9<"$WINEPREFIX"
}

wine_prefix_current() {
  [[ $(cat "$1" 2>/dev/null) == "$2" ]] || return 1
  ! wine_runs_32bit || [[ -e $WINEPREFIX/drive_c/windows/syswow64/rundll32.exe ]]
}

# Whether this machine runs 32-bit Windows programs: Wine's 32-bit loader is
# installed and the kernel runs 32-bit code (some kernels are built without
# it and refuse with "Exec format error", whatever is installed). Asked by
# running that loader, a small 32-bit program.
wine_runs_32bit() {
  [[ -x /usr/lib/wine/wine ]] && /usr/lib/wine/wine --version >/dev/null 2>&1
}

# Starts Wine's services and desktop for a server kept up, with their output
# going nowhere: started by a program under test, they would hold its output
# pipe open until they end.
wine_start_services() {
  "$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1
  setsid "$WINELOADER" explorer /desktop=Default,1280x1024 </dev/null >/dev/null 2>&1 &
}
