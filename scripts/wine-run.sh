#!/usr/bin/env bash
# Runs a Windows program of a build under Wine, in the build's own Wine
# prefix, made on first use. CMake's emulator for the Windows builds.
#
#   scripts/wine-run.sh PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/wine-env.sh" "$1"
shift
wine_prepare_prefix
exec "$WINELOADER" "$@"
