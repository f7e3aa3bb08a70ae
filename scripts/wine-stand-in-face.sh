#!/usr/bin/env bash
# Runs a Windows program under Wine in a prefix of its own that lacks Tahoma,
# as a new prefix on Debian does (Wine does not find fonts-wine's faces by
# itself): Wine then stands a wider face in for it. The program is told so in
# TOLVANE_STAND_IN_FACE. The prefix is kept for the next run.
#
#   scripts/wine-stand-in-face.sh PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/wine-env.sh" "$1"
shift
trap '"$WINESERVER" -k 2>/dev/null || true; [[ -z ${wine_xvfb:-} ]] || kill "$wine_xvfb"' EXIT
wine_need_display
wine_prepare_prefix
rm -f "$WINEPREFIX"/drive_c/windows/Fonts/tahoma*.ttf
# A server and services of this prefix's own, kept from the program's output.
setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
wine_start_services
TOLVANE_STAND_IN_FACE=1 "$WINELOADER" "$@"
