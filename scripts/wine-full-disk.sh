#!/usr/bin/env bash
# Runs a Windows program under Wine with a full disk to meet: a 512 KiB file
# system mounted on C:\tolvane-full-disk, named to the program in
# TOLVANE_FULL_DISK. The mount lives in a user and mount namespace of its
# own, so it needs no privilege and leaves the machine as it was; a
# wineserver of the namespace's own opens the files there, as the shared one
# could not see the mount. Without user namespaces the program runs without
# it, and its trial skips itself.
#
#   scripts/wine-full-disk.sh PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/wine-env.sh" "$1"
shift
wine_prepare_prefix
disk=$WINEPREFIX/drive_c/tolvane-full-disk
mkdir -p "$disk"
if ! unshare --user --map-root-user --mount true 2>/dev/null; then
  exec "$WINELOADER" "$@"
fi
exec unshare --user --map-root-user --mount bash -c '
  set -e
  disk=$1
  shift
  mount -t tmpfs -o size=512k tolvane "$disk"
  # Wine finds its server by a socket under /tmp/.wine-<uid>: an empty one
  # here makes this program start a server of its own.
  servers=/tmp/.wine-$(id -u)
  mkdir -p "$servers"
  mount -t tmpfs -o mode=0700 tolvane "$servers"
  TOLVANE_FULL_DISK="C:\\tolvane-full-disk" exec "$WINELOADER" "$@"
' bash "$disk" "$@"
