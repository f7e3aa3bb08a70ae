# Sourced by the scripts that run Windows programs: Wine's 64-bit loader and
# server called directly (Debian's wrappers would pick a 32-bit loader if one
# were ever installed), no debug noise, and no prompt to install Mono or
# Gecko, nor menu entries in the user's desktop, when a prefix is made.
#
#   source scripts/wine-env.sh PREFIX
export WINEPREFIX=$1
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
