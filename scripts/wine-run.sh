#!/usr/bin/env bash
# Runs a Windows program of a build under Wine, in the build's own Wine
# prefix, made on first use. CMake's emulator for the Windows builds.
#
#   scripts/wine-run.sh PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/wine-env.sh" "$1"
shift
ready=$WINEPREFIX/.tolvane-ready
if [[ ! -f $ready ]]; then
  mkdir -p "$WINEPREFIX"
  # Tests starting at once make the prefix once.
  (
    flock 9
    if [[ ! -f $ready ]]; then
      "$WINELOADER" wineboot --init >/dev/null 2>&1
      touch "$ready"
    fi
  ) 9<"$WINEPREFIX"
fi
exec "$WINELOADER" "$@"
