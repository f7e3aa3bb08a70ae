#!/usr/bin/env bash
# `make run` without a display, with a stand-in for cmake that records what
# it is asked to build: it builds the program alone (not the tests and
# benchmarks) and then says what to do instead of starting a window nobody
# can see, without suggesting a command that would never return.
#
#   tst_make_run.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/bin"
cat >"$scratch/bin/cmake" <<'FAKE'
#!/bin/sh
echo "$*" >>"$CMAKE_CALLS"
FAKE
chmod +x "$scratch/bin/cmake"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$scratch/bin:$PATH" \
  CMAKE_CALLS="$scratch/calls" make --no-print-directory -C "$source_dir" run \
  BUILD="$scratch/build" >"$scratch/out" 2>&1 || status=$?

fail() { echo "FAIL: $*"; echo "--- make's output:"; cat "$scratch/out"; exit 1; }

builds=$(grep -e '--build' "$scratch/calls" || true)
[[ $(wc -l <<<"$builds") == 1 && $builds == *"--target tolvane"* ]] ||
  fail "expected one build of the target tolvane, got: ${builds:-none}"
((status != 0)) || fail "make run succeeded without a display"
grep -q 'make screenshot' "$scratch/out" || fail "the message does not name make screenshot"
! grep -q 'xvfb-run' "$scratch/out" || fail "the message suggests xvfb-run, which never returns"
echo "PASS: make run builds the program alone and explains the missing display"
