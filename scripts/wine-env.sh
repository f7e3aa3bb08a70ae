# Sourced by the scripts that run Windows programs: Wine's 64-bit loader and
# server called directly (Debian's wrappers would pick a 32-bit loader if one
# were ever installed), no debug noise, and no prompt to install Mono or
# Gecko, nor menu entries in the user's desktop, when a prefix is made.
#
#   source scripts/wine-env.sh PREFIX
export WINEPREFIX=$(realpath -m "$1") # Wine takes absolute paths only
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Makes the prefix on first use, once, however many programs start at once.
# The registry reaches the disk only when the server that holds it stops, so
# the first start waits for that: whoever copies the prefix's registry (the
# full-disk trial) finds it there. No server of the prefix may be kept up
# before this has run, or the wait would never end.
wine_prepare_prefix() {
  local ready=$WINEPREFIX/.tolvane-ready
  [[ -f $ready ]] && return 0
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [[ ! -f $ready ]]; then
      "$WINELOADER" wineboot --init >/dev/null 2>&1
      "$WINESERVER" -w
      touch "$ready"
    fi
  ) 9<"$WINEPREFIX"
}
