#!/usr/bin/env bash
# What the tests run of the product. Builds the Linux suite and both Windows
# suites with gcov in BUILD_DIR/{linux,x86,x64}, runs them (the Windows ones
# under Wine, where MinGW's runtime writes the counts beside the objects as
# on Linux), and reads the counts with each compiler's own gcov.
#
# The product's lines are those of every file under platform/, config/, ui/
# and app/ that the build's program is compiled from, with the headers they
# include; code generated into the build folder is left out. A line counts
# once however many objects hold it, and as run when any of them ran it.
#
#   scripts/coverage.sh BUILD_DIR
#
# Prints `coverage <build>: <P>% of <N> lines` per build with each file's
# figure, and lists the lines no test runs in BUILD_DIR/uncovered-<build>.txt.
set -euo pipefail
if (($# != 1)); then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
jobs=${JOBS:-$(nproc)}
# Optimised code has no line of its own for much of what it runs.
flags=(-DCMAKE_BUILD_TYPE= "-DCMAKE_CXX_FLAGS=--coverage -O0")
builds=(linux x86 x64)
declare -A gcov_of=([linux]=gcov [x86]=i686-w64-mingw32-gcov [x64]=x86_64-w64-mingw32-gcov)
declare -A toolchain_of=([x86]=i686-w64-mingw32 [x64]=x86_64-w64-mingw32)

failed=()
for build in "${builds[@]}"; do
  dir=$out/$build
  echo "== $build: building in $dir"
  if [[ $build == linux ]]; then
    cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" -DBUILD_TESTING=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
  else
    cmake -S "$root" -B "$dir" -G Ninja "${flags[@]}" \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/${toolchain_of[$build]}.cmake" >/dev/null
  fi
  cmake --build "$dir" -j "$jobs"
  find "$dir" -name '*.gcda' -delete
  echo "== $build: running the tests"
  status=0
  if [[ $build == linux ]]; then
    # A test run as root carries on as "nobody", who may reach no folder of
    # the build: the counts go to a folder everyone reaches, into files made
    # beforehand that every user may write (an empty one counts as new).
    counts=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-coverage.XXXXXX")
    chmod 755 "$counts"
    find "$dir" -name '*.gcno' | while read -r note; do
      mkdir -p "$counts$(dirname "$note")"
      install -m 666 /dev/null "$counts${note%.gcno}.gcda"
    done
    find "$counts" -type d -exec chmod 755 {} +
    GCOV_PREFIX=$counts ctest --test-dir "$dir" --output-on-failure -j "$jobs" || status=$?
    (cd "$counts$dir" && find . -name '*.gcda' ! -empty -exec cp --parents {} "$dir" \;)
    rm -rf "$counts"
  else
    # The counts' paths are Unix ones; a drive letter keeps them on the
    # root drive (Z:) whatever drive a test makes current.
    GCOV_PREFIX=Z: bash "$root/scripts/windows-test.sh" "$dir" -j "$jobs" || status=$?
  fi
  ((status == 0)) || failed+=("$build")
done

# The objects of the program's own product sources: the compile commands
# that building the program takes.
objects_of() {
  ninja -C "$1" -t commands tolvane |
    sed -n 's/.* -o \([^ ]*\) -c \([^ ]*\).*/\1 \2/p' |
    while read -r object source; do
      case $source in
        "$root"/platform/* | "$root"/config/* | "$root"/ui/* | "$root"/app/*) echo "$1/${object%.*}.gcno" ;;
      esac
    done
}

summary=()
for build in "${builds[@]}"; do
  dir=$out/$build
  report=$out/coverage-$build.txt
  uncovered=$out/uncovered-$build.txt
  rm -f "$uncovered"
  mapfile -t notes < <(objects_of "$dir")
  if ((${#notes[@]} == 0)); then
    echo "coverage.sh: no objects of the program found in $dir" >&2
    exit 1
  fi
  # gcov's listing: "count:line:text" under a "Source:" line per file; the
  # count is "-" where a line holds no code, ##### or ===== where none ran.
  (cd "$dir" && "${gcov_of[$build]}" -t "${notes[@]}" 2>/dev/null) |
    awk -v root="$root/" -v report="$report" -v uncovered="$uncovered" -v build="$build" '
      function normal(path,   n, parts, i, kept, k, result) {
        n = split(path, parts, "/"); k = 0
        for (i = 1; i <= n; i++) {
          if (parts[i] == "." || (parts[i] == "" && i > 1)) continue
          if (parts[i] == ".." && k > 1) { k--; continue }
          kept[++k] = parts[i]
        }
        result = kept[1]
        for (i = 2; i <= k; i++) result = result "/" kept[i]
        return result
      }
      /^ *-: *0:Source:/ {
        file = normal(substr($0, index($0, "Source:") + 7))
        if (index(file, root) != 1) { file = ""; next }
        file = substr(file, length(root) + 1)
        if (file !~ /^(platform|config|ui|app)\//) file = ""
        next
      }
      file == "" { next }
      {
        colon = index($0, ":"); if (colon == 0) next
        count = substr($0, 1, colon - 1); gsub(/[ *]/, "", count)
        if (count == "-" || count == "") next
        rest = substr($0, colon + 1); colon = index(rest, ":")
        line = substr(rest, 1, colon - 1) + 0; if (line == 0) next
        key = file SUBSEP line
        if (!(key in ran)) { ran[key] = 0; text[key] = substr(rest, colon + 1); lines[file]++ }
        if (count !~ /^(#####|=====|%%%%%|\$\$\$\$\$)$/ && count + 0 > 0 && !ran[key]) {
          ran[key] = 1; hit[file]++
        }
      }
      END {
        for (key in ran) {
          split(key, part, SUBSEP)
          total++; if (ran[key]) covered++
          else printf "%s:%d:%s\n", part[1], part[2], text[key] | "sort -t: -k1,1 -k2,2n >" uncovered
        }
        close("sort -t: -k1,1 -k2,2n >" uncovered)
        printf "coverage %s: %.1f%% of %d lines\n", build, total ? 100 * covered / total : 0, total > report
        close(report)
        for (f in lines)
          printf "  %-48s %5.1f%% of %d lines\n", f, 100 * hit[f] / lines[f], lines[f] | "sort >>" report
        close("sort >>" report)
      }'
  touch "$uncovered"
  cat "$report"
  summary+=("$(head -n1 "$report")")
done

echo
printf '%s\n' "${summary[@]}"
echo "The lines no test runs: $out/uncovered-{linux,x86,x64}.txt"
if ((${#failed[@]})); then
  echo "Tests failed in: ${failed[*]}; the figures count what ran." >&2
  exit 1
fi
