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
# Before the run, ctest asks each new test program for its tests, a start
# whose failure would end the whole run: the asking is done first, and done
# again if a start failed, and what it found is kept for the run.
ctest --test-dir "$build" -N >/dev/null 2>&1 || ctest --test-dir "$build" -N >/dev/null 2>&1 || true
# Wine's note that a program could not reach the X server: Xvfb refuses a
# few connections that arrive while others connect.
export TOLVANE_WINEDEBUG=err+winediag
ctest --test-dir "$build" --output-on-failure "$@" && exit 0
# A failed test is run once more only when it never ran: Wine did not start
# the program (it printed nothing of its own), or the X server refused it
# before its first result. Every other failure stands.
log=$build/Testing/Temporary
again=()
stands=0
while IFS=: read -r _ name; do
  output=$(awk -v name="$name" '
    $0 ~ /^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); inside = ($0 == name) }
    inside && /^<end of output>$/ { exit }
    inside && reading { print }
    inside && /^Output:$/ { getline; reading = 1 }' "$log/LastTest.log")
  if ! grep -q '^\[==========\]' <<<"$output"; then
    echo "Running $name again: Wine did not start it."
  elif sed -n '/^\[  *\(OK\|FAILED\|SKIPPED\) *\]/q;p' <<<"$output" |
    grep -q 'Make sure that your X server is running'; then
    echo "Running $name again: the X server refused its connection before its first result."
  else
    stands=1
    continue
  fi
  again+=("$(sed 's/[][().^$*+?{}|\\]/\\&/g' <<<"$name")")
done <"$log/LastTestsFailed.log"
# Named by a -R of their own, which replaces the caller's.
if ((${#again[@]})); then
  ctest --test-dir "$build" --output-on-failure --no-tests=error "$@" \
    -R "^($(IFS='|'; echo "${again[*]}"))\$" || stands=1
fi
exit "$stands"
