#!/usr/bin/env bash
# Builds the Debian package into the given folder (default build-deb/).
# dpkg-buildpackage writes its results beside the tree it builds, so it builds
# a copy of the work tree made inside that folder: the results land there and
# nothing beside the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-build-deb}
version=$(dpkg-parsechangelog -S Version)
copy="$out/tolvane-${version%-*}"

rm -rf "$out"
mkdir -p "$copy"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked and new files as they stand, uncommitted changes included; no build
  # folder or other ignored file. A file deleted but not yet committed is left out.
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      [[ -e $file ]] && printf '%s\0' "$file"
    done |
    tar --null --files-from=- -c | tar -x -C "$copy"
else
  tar --exclude="./$out" --exclude='./build*' -c . | tar -x -C "$copy"
fi

# Reuse compiled objects between package builds when ccache is there. debhelper
# points HOME at an empty folder, so name ccache's own folder outright.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
  CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}
  export CCACHE_DIR
else
  unset CMAKE_CXX_COMPILER_LAUNCHER
fi

export DEB_BUILD_OPTIONS="nocheck parallel=${JOBS:-$(nproc)}${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
(cd "$copy" && dpkg-buildpackage --build=binary --no-sign)

echo "Built $out/tolvane_${version}_$(dpkg --print-architecture).deb"
