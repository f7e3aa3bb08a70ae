#!/usr/bin/env bash
# What each make command asks the package tools to install on a machine that
# has nothing yet. apt-get, dpkg, dpkg-query and sudo are stand-ins that
# answer as such a machine would and record what they are asked; nothing is
# installed and no root is needed. `make run` itself is run (with cmake a
# stand-in too); the other commands' dependency steps are taken from make's
# own plan of them and run against the same stand-ins.
#
#   tst_make_deps.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/bin"
stand_in() { printf '#!/bin/sh\n%s\n' "$2" >"$scratch/bin/$1"; chmod +x "$scratch/bin/$1"; }
# No package is known, not even as removed; no foreign architecture is set.
stand_in dpkg-query 'for last; do :; done
echo "dpkg-query: no packages found matching $last" >&2; exit 1'
stand_in dpkg 'echo "dpkg $*" >>"$PACKAGE_CALLS"'
stand_in apt-get 'echo "apt-get $*" >>"$PACKAGE_CALLS"'
stand_in apt 'echo "apt $*" >>"$PACKAGE_CALLS"'
stand_in sudo 'exec "$@"'
stand_in cmake 'echo "$*" >>"$CMAKE_CALLS"'

fail() { echo "FAIL: $*"; exit 1; }

# The packages the install line of the calls in $1 asks for, one a line.
asked_for() {
  sed -n 's/^apt-get install //p' "$1" | tr ' ' '\n' | grep -v '^-' | grep -v '^$' | sort -u
}

# Checks the packages asked for by command $1 (recorded in $2): each of the
# words of $3 must be asked for, and no package that matches a pattern
# (grep's) of $4.
check() {
  local command=$1 calls=$2 needed=$3 refused=$4 asked package pattern
  [[ -s $calls ]] || fail "make $command asked the package tools for nothing"
  asked=$(asked_for "$calls")
  for package in $needed; do
    grep -qx -- "$package" <<<"$asked" || fail "make $command does not install $package; it asks for: $(tr "\n" " " <<<"$asked")"
  done
  for pattern in $refused; do
    ! grep -q -- "$pattern" <<<"$asked" ||
      fail "make $command installs $(grep -- "$pattern" <<<"$asked" | head -n1); it asks for: $(tr "\n" " " <<<"$asked")"
  done
  # An i386 package is installable only once dpkg knows that architecture.
  if grep -q ':i386$' <<<"$asked"; then
    grep -q '^dpkg --add-architecture i386$' "$calls" ||
      fail "make $command installs i386 packages without adding the architecture"
  fi
}

linux_build="cmake ninja-build g++ qt6-base-dev fonts-wine"
windows_build="g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest"
windows_run="wine64 wine32:i386 xvfb"
not_linux="^wine mingw ^clang libclang googletest libbenchmark lintian"

# make run, for real, without a display.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM PATH="$scratch/bin:$PATH" \
  PACKAGE_CALLS="$scratch/run.calls" CMAKE_CALLS="$scratch/run.cmake" \
  make --no-print-directory -C "$source_dir" run BUILD="$scratch/build" \
  >"$scratch/run.out" 2>&1 || true
grep -q '^apt-get update' "$scratch/run.calls" 2>/dev/null ||
  { cat "$scratch/run.out"; fail "make run did not update the package lists before installing"; }
check run "$scratch/run.calls" "$linux_build" "$not_linux"
# The build it then asks for is the one those packages serve: Ninja, no tests.
grep -q -e '-G Ninja' "$scratch/run.cmake" || fail "make run configures without Ninja"
grep -q -e '-DBUILD_TESTING=OFF' "$scratch/run.cmake" ||
  fail "make run configures a fresh tree with its tests, which need GoogleTest"

# The other commands: what make would run for each, its dependency steps alone.
#   command | must be installed | must not be installed
rows=(
  "test|$linux_build $windows_build $windows_run|^clang libclang libbenchmark lintian"
  "bench|$linux_build libbenchmark-dev|^wine mingw ^clang"
  "fuzz|clang libclang-rt-14-dev|wine mingw qt6 g++"
  "deb|dpkg-dev debhelper qt6-base-dev|^wine mingw ^clang googletest"
  "test-deb|dpkg-dev debhelper lintian desktop-file-utils appstream|^wine mingw ^clang"
  "coverage|$linux_build $windows_build $windows_run|^clang libclang libbenchmark lintian"
)
for row in "${rows[@]}"; do
  IFS='|' read -r command needed refused <<<"$row"
  calls="$scratch/$command.calls"
  steps=$(make --no-print-directory -n -C "$source_dir" "$command" BUILD="$scratch/build" |
    grep '^bash scripts/install-deps\.sh' || true)
  [[ -n $steps ]] || fail "make $command has no dependency step"
  while read -r step; do
    (cd "$source_dir" && PATH="$scratch/bin:$PATH" PACKAGE_CALLS="$calls" $step >/dev/null) ||
      fail "make $command: '$step' failed"
  done <<<"$steps"
  check "$command" "$calls" "$needed" "$refused"
done
echo "PASS: each make command asks for its own packages; make run for no Wine, MinGW-w64 or clang"
