#!/usr/bin/env bash
# Builds the INI engine's libFuzzer targets with clang, without Qt, and runs
# each for SECONDS from its seed corpus. Any crash or broken invariant fails
# the run and leaves the input that caused it in BUILD_DIR/artifacts/.
#
#   scripts/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail

if (($# != 2)); then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(read write)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTOLVANE_FUZZ=ON
cmake --build "$build" --target "${targets[@]/#/fuzz_ini_}"

mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
  # New inputs go to a working corpus in the build folder; the committed
  # seeds stay as they are.
  corpus="$build/corpus/$target"
  log="$build/fuzz_ini_$target.log"
  mkdir -p "$corpus"
  echo "== fuzz_ini_$target for ${seconds}s"
  status=0
  "$build/tests/fuzz/fuzz_ini_$target" -max_total_time="$seconds" -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/fuzz_ini_$target-" \
    "$corpus" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  elapsed=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  if ((status != 0)); then
    tail -n 60 "$log"
    echo "fuzz_ini_$target FAILED (exit $status); the input is in $build/artifacts/" >&2
    exit 1
  fi
  echo "fuzz_ini_$target: ${executions:-?} executions in ${elapsed:-$seconds} s," \
    "corpus $(find "$corpus" -type f | wc -l) inputs"
done
