#!/usr/bin/env bash
# Runs every benchmark; each prints its own ratio against a baseline that it
# measures in the same run.
set -euo pipefail
build=$1
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for benchmark in "$build"/bench/bench_*; do
  [[ -x $benchmark ]] || continue
  echo "== $(basename "$benchmark")"
  "$benchmark"
  echo
done
