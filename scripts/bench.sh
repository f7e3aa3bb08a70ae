#!/usr/bin/env bash
# Runs every benchmark; each prints its own ratio against a baseline that it
# measures in the same run. The build lists its benchmark programs.
set -euo pipefail
build=$1
list=$build/bench/benchmarks.txt
if [[ ! -f $list ]]; then
  echo "bench.sh: $list is missing: configure $build with Google Benchmark installed (libbenchmark-dev)" >&2
  exit 1
fi
mapfile -t benchmarks <"$list"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# Qt wants a private runtime folder and warns in every program without one.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
  export XDG_RUNTIME_DIR
fi
for benchmark in "${benchmarks[@]}"; do
  echo "== $(basename "$benchmark")"
  "$benchmark"
  echo
done
