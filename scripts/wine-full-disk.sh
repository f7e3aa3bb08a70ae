#!/usr/bin/env bash
# Runs a Windows program under Wine with a full disk to meet: a 512 KiB file
# system mounted on C:\tolvane-full-disk, named to the program in
# TOLVANE_FULL_DISK. The mount lives in a user and mount namespace of its
# own, so it needs no privilege and leaves the machine as it was. Without
# user namespaces the program runs without it, and its trial skips itself.
#
#   scripts/wine-full-disk.sh PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/wine-env.sh" "$1"
shift
wine_prepare_prefix
mkdir -p "$WINEPREFIX/drive_c/tolvane-full-disk"
if ! unshare --user --map-root-user --mount true 2>/dev/null; then
  exec "$WINELOADER" "$@"
fi
# Wine's server opens the files, so it must be one of the namespace's own,
# which sees the mount: a prefix of its own (the shared prefix's drives,
# copies of its registry) gives it a server of its own, and keeps it from
# pointing the shared prefix at itself or saving over its registry. That
# prefix lives on a scratch file system of the namespace, mounted on a folder
# of its own: not on /tmp as a whole, which may hold the checkout itself.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unshare --user --map-root-user --mount bash -c '
  set -e
  shared=$1
  scratch=$2
  shift 2
  mount -t tmpfs -o mode=1777 tolvane "$scratch"
  own=$scratch/prefix
  mkdir "$own"
  cp -a "$shared"/{system.reg,user.reg,userdef.reg,.update-timestamp,dosdevices} "$own"/
  ln -s "$shared/drive_c" "$own/drive_c"
  mount -t tmpfs -o size=512k tolvane "$shared/drive_c/tolvane-full-disk"
  WINEPREFIX=$own TOLVANE_FULL_DISK="C:\\tolvane-full-disk" exec "$WINELOADER" "$@"
' bash "$WINEPREFIX" "$scratch" "$@"
