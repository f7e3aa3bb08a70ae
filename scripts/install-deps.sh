#!/usr/bin/env bash
# Installs the Debian packages that a make target needs, and nothing when they
# are all present already. Each target names the groups it needs, so that
# `make run` brings no Wine, cross compilers or clang onto a user's machine.
#
#   scripts/install-deps.sh [GROUP...]     no group: every group
set -euo pipefail

declare -A groups=(
  # Building and running the Linux program. fonts-wine has the Tahoma-metric
  # faces, so the window keeps its designed widths.
  [linux]="cmake ninja-build g++ pkg-config qt6-base-dev fonts-wine"
  # The tests both systems share: GoogleTest's source, built with each compiler.
  [gtest]="cmake ninja-build googletest"
  # The Windows programs: MinGW-w64 for 32- and 64-bit Windows, with
  # std::thread (-posix).
  [mingw]="cmake ninja-build g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
           binutils-mingw-w64-i686 binutils-mingw-w64-x86-64"
  # Running them: Wine for both (the 32-bit one is the program's own target,
  # an i386 package), a virtual display for their windows, and the faces the
  # test prefix gets copied in.
  [wine]="wine64 wine32:i386 xvfb fonts-wine"
  # make screenshot: xvfb-run (which needs xauth) and a way to grab the screen.
  [screenshot]="xvfb xauth imagemagick"
  [bench]="libbenchmark-dev"
  # The INI engine's fuzz targets and the sanitizer runtime they link.
  [fuzz]="cmake ninja-build clang libclang-rt-14-dev"
  # make deb: dpkg-buildpackage, the dh sequence and the package's own
  # Build-Depends. It needs no root (Rules-Requires-Root: no), hence no fakeroot.
  [deb]="build-essential dpkg-dev debhelper cmake ninja-build qt6-base-dev"
  # make test-deb: Debian policy, the desktop entry and the AppStream metainfo.
  [deb-checks]="lintian desktop-file-utils appstream"
)

wanted=("$@")
if ((${#wanted[@]} == 0)); then
  wanted=("${!groups[@]}")
fi

packages=()
for group in "${wanted[@]}"; do
  if [[ -z ${groups[$group]+set} ]]; then
    echo "usage: $0 [GROUP...], GROUP one of: ${!groups[*]}" >&2
    exit 2
  fi
  # shellcheck disable=SC2206 # the lists are words
  packages+=(${groups[$group]})
done

missing=()
for package in "${packages[@]}"; do
  [[ " ${missing[*]} " == *" $package "* ]] && continue
  # A package that dpkg knows but has only removed (rc) still needs installing.
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  [[ $status == ii* ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if ((EUID != 0)); then
  if ! command -v sudo >/dev/null; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root, then run make again: su -c 'apt-get install ${missing[*]}'" >&2
    exit 1
  fi
  sudo=(sudo)
fi

# wine32 is an i386 package: dpkg must know that architecture first.
if [[ " ${missing[*]} " == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi

echo "Installing missing packages: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
