#!/usr/bin/env bash
# Starts Tolvane, or says plainly why it cannot: a desktop program needs a display.
set -euo pipefail
program=$1

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  cat >&2 <<'MSG'
Tolvane is a desktop program and there is no display to show its window on
(neither DISPLAY nor WAYLAND_DISPLAY is set). Run `make run` from a terminal
of a desktop session. To see the window from here, `make screenshot` shows it
on a virtual display and saves a picture of it in build/screenshot.png.
MSG
  exit 1
fi
exec "$program"
