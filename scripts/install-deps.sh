#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Tolvane need,
# and nothing when they are all present already. With --packaging, also those
# that build and check the Debian package (make deb, make test-deb).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev            # Widgets, Test, moc and uic, offscreen and xcb platforms
  libbenchmark-dev        # make bench
  fonts-wine              # Tahoma-metric faces, so the window keeps its designed widths
  clang libclang-rt-14-dev # fuzz targets and the sanitizer runtime they link
  xvfb xauth imagemagick  # make screenshot: a real X server and a way to grab it
  googletest              # the tests both systems share (source, built with each compiler)
  # make windows: MinGW-w64 for 32- and 64-bit Windows, with std::thread (-posix)
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine64                  # runs the 64-bit Windows programs
  wine32:i386             # and the 32-bit ones, the program's own target (WoW64)
)

# The package build needs no root (Rules-Requires-Root: no), hence no fakeroot.
packaging=(
  dpkg-dev debhelper           # dpkg-buildpackage and the dh sequence
  lintian                      # checks the package against Debian policy
  desktop-file-utils appstream # validate the desktop entry and the metainfo
)

case ${1-} in
  '') ;;
  --packaging) packages+=("${packaging[@]}") ;;
  *) echo "usage: $0 [--packaging]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  # A package that dpkg knows but has only removed (rc) still needs installing.
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null || true)
  [[ $status == ii* ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if ((EUID != 0)); then
  sudo=(sudo)
fi

# wine32 is an i386 package: dpkg must know that architecture first.
if [[ " ${missing[*]} " == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi

echo "Installing missing packages: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
