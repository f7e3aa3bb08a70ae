#!/usr/bin/env bash
# Starts Tolvane, or says plainly why it cannot: a desktop program needs a display.
set -euo pipefail
program=$1

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  cat >&2 <<'MSG'
Tolvane is a desktop program and there is no display to show its window on
(neither DISPLAY nor WAYLAND_DISPLAY is set). Run `make run` from a desktop
session, or try it on a virtual display:  xvfb-run -a build/app/tolvane
MSG
  exit 1
fi
exec "$program"
