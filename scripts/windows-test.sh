#!/usr/bin/env bash
# Runs a Windows build's tests under Wine.
#
#   scripts/windows-test.sh BUILD_DIR [CTEST_ARGUMENT...]
#
# One wineserver stays up for the whole run, with Wine's own services, and all
# of them are stopped afterwards, also when a test fails. Without that every
# test costs seconds: each Wine start would bring up a server and services of
# its own, which hold ctest's output pipe open until they time out. (Debian's
# wineserver wrapper passes -p0, so the server is called directly.)
set -euo pipefail
build=$1
shift
source "$(dirname "$0")/wine-env.sh" "$build/wineprefix"
if grep -q '^CMAKE_TOOLCHAIN_FILE.*i686' "$build/CMakeCache.txt" && ! wine_runs_32bit; then
  echo "Skipping the 32-bit Windows tests in $build: this machine cannot run 32-bit programs."
  exit 0
fi
trap '"$WINESERVER" -k 2>/dev/null || true; [[ -z ${wine_xvfb:-} ]] || kill "$wine_xvfb"' EXIT
# The window tests need a display; Wine's services take it at their start.
wine_need_display
wine_prepare_prefix
# It puts itself in the background once clients can reach it.
setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true # one already up serves as well
wine_start_services
# Now and then Wine fails to start a program at all: the test ends within
# milliseconds, before its first line of output. Each failed test is run once
# more; a test that fails for a reason of its own fails again. Before that,
# ctest asks each new test program for its tests, a start whose failure
# would end the whole run: the asking is done first, and done again if a
# start failed, and what it found is kept for the run.
ctest --test-dir "$build" -N >/dev/null 2>&1 || ctest --test-dir "$build" -N >/dev/null 2>&1 || true
ctest --test-dir "$build" --output-on-failure --repeat until-pass:2 "$@"
