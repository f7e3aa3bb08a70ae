#!/usr/bin/env bash
# Makes the folder that the Windows file list benchmark reads
# (bench/windows/bench_filelist.cpp): 100,000 empty files, every tenth an
# icon library, every twentieth with its suffix in capitals. Wine would take
# most of an hour to make them one by one; the shell takes seconds.
#
#   scripts/make-bench-folder.sh FOLDER
set -euo pipefail
mkdir -p "$1"
cd "$1"
for ((i = 0; i < 100000; i++)); do
  if ((i % 20 == 0)); then suffix=.ICL
  elif ((i % 10 == 0)); then suffix=.icl
  else suffix=.dat
  fi
  : >"library-$i$suffix"
done
