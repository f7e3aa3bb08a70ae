#!/usr/bin/env bash
# Runs a Windows build's benchmarks under Wine, with one wineserver kept up
# as the program would find it on a running system, and a display for the
# windows. Each prints its own ratio against a baseline measured in the same run.
#
#   scripts/windows-bench.sh BUILD_DIR    (build-windows/x64 or build-windows/x86)
set -euo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/wine-env.sh" "$build/wineprefix"
if grep -q '^CMAKE_TOOLCHAIN_FILE.*i686' "$build/CMakeCache.txt" && ! wine_runs_32bit; then
  echo "Skipping the 32-bit Windows benchmarks in $build: this machine cannot run 32-bit programs."
  exit 0
fi
# The start-up benchmark's folder of 20,000 .icl files, made here: under Wine
# every new file costs a search of its folder, which takes minutes.
icons=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-bench-icons.XXXXXX")
trap '"$WINESERVER" -k 2>/dev/null || true; [[ -z ${wine_xvfb:-} ]] || kill "$wine_xvfb"
      rm -rf "$icons"' EXIT
(cd "$icons" && for number in $(seq -w 0 19999); do : >"icons$number.icl"; done)
wine_need_display
wine_prepare_prefix
setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
wine_start_services

benchmarks=$build/bench/windows
echo "== $(basename "$build"): bench_iniwrite"
"$WINELOADER" "$benchmarks/bench_iniwrite.exe"
echo
echo "== $(basename "$build"): bench_filelist"
# Its folder of 100,000 files, made on the Linux side for the same reason,
# inside the prefix's drive C:.
listed=$build/wineprefix/drive_c/tolvane-bench-filelist
trap '"$WINESERVER" -k 2>/dev/null || true; [[ -z ${wine_xvfb:-} ]] || kill "$wine_xvfb"
      rm -rf "$icons" "$listed"' EXIT
bash "$(dirname "$0")/make-bench-folder.sh" "$listed"
"$WINELOADER" "$benchmarks/bench_filelist.exe" 'C:\tolvane-bench-filelist'
echo
echo "== $(basename "$build"): bench_diskcheck"
"$WINELOADER" "$benchmarks/bench_diskcheck.exe"
echo
echo "== $(basename "$build"): bench_startup"
"$WINELOADER" "$benchmarks/bench_startup.exe" "$build/tolvane.exe" \
  "$benchmarks/bare_window.exe" "$benchmarks/plain_window.exe" 31 "$icons"
