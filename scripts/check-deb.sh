#!/usr/bin/env bash
# Checks the Debian package that scripts/build-deb.sh built in the given folder
# (default build-deb/): lintian finds no error and no warning, the desktop entry
# and the AppStream metainfo it ships are valid, and it installs exactly the
# files listed in tests/deb/expected-files.txt. Every check runs; any failure
# is printed and makes the exit status non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-build-deb}
deb="$out/tolvane_$(dpkg-parsechangelog -S Version)_$(dpkg --print-architecture).deb"
expected=tests/deb/expected-files.txt

if [[ ! -f $deb ]]; then
  echo "FAIL: $deb is missing; build it with 'make deb'" >&2
  exit 1
fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

echo "== lintian $deb"
lintian --fail-on error,warning --display-info "$deb" || fail "lintian reports errors or warnings (above)"

# desktop-file-validate exits 0 on mere warnings: any word from it counts.
for entry in "$root"/usr/share/applications/*.desktop; do
  echo "== desktop-file-validate ${entry#"$root"}"
  if ! report=$(desktop-file-validate "$entry" 2>&1) || [[ -n $report ]]; then
    echo "$report"
    fail "desktop entry ${entry#"$root"} is not clean"
  fi
done

# The whole unpacked tree, so that the metainfo's desktop entry and icon are
# checked to be present as well.
echo "== appstreamcli validate-tree"
appstreamcli validate-tree --no-net --explain "$root" || fail "AppStream metadata is not valid"

# Qt's project setup adds an $ORIGIN RUNPATH that lintian lets pass; the
# packaged program must find its libraries the system's way alone.
echo "== no RUNPATH in /usr/bin/tolvane"
if readelf --dynamic "$root/usr/bin/tolvane" | grep -E 'R(UN)?PATH'; then
  fail "/usr/bin/tolvane carries a library search path (above)"
fi

echo "== installed files against $expected"
actual=$(cd "$root" && find . \( -type f -o -type l \) -printf '/%P\n' | LC_ALL=C sort)
wanted=$(grep -v -e '^#' -e '^$' "$expected" | LC_ALL=C sort)
mapfile -t missing < <(LC_ALL=C comm -23 <(echo "$wanted") <(echo "$actual"))
mapfile -t extra < <(LC_ALL=C comm -13 <(echo "$wanted") <(echo "$actual"))
if ((${#missing[@]} > 0)); then
  printf '  missing: %s\n' "${missing[@]}" >&2
  fail "the package lacks files that $expected lists"
fi
if ((${#extra[@]} > 0)); then
  printf '  unexpected: %s\n' "${extra[@]}" >&2
  fail "the package holds files that $expected does not list"
fi

if ((failures > 0)); then
  echo "FAIL: $failures of the package checks failed" >&2
  exit 1
fi
echo "Package checks passed: $deb"
