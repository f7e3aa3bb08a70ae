#!/usr/bin/env bash
# Runs the Windows build's benchmarks under Wine, with one wineserver kept up
# as the program would find it on a running system, and a display for the
# windows. Each prints its own ratio against a baseline measured in the same run.
#
#   scripts/windows-bench.sh BUILD_DIR    (the x64 tree: it runs here)
set -euo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/wine-env.sh" "$build/wineprefix"
trap '"$WINESERVER" -k 2>/dev/null || true; [[ -z ${wine_xvfb:-} ]] || kill "$wine_xvfb"' EXIT
wine_need_display
wine_prepare_prefix
setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
wine_start_services

echo "== bench_iniwrite"
"$WINELOADER" "$build/bench/windows/bench_iniwrite.exe"
echo
echo "== bench_startup"
"$WINELOADER" "$build/bench/windows/bench_startup.exe" "$build/tolvane.exe" \
  "$build/bench/windows/bare_window.exe" 25
