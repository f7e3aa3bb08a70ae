#!/usr/bin/env bash
# Shows the Windows build's real window under Wine, on a virtual X display
# with Wine's own desktop (so that the title bar shows), and saves pictures of
# it, to look at before calling a change to the window done: the main window
# browsing a folder of sample icon libraries, and a first run with the
# WINCMD.INI dialog.
#
#   scripts/screenshot-windows.sh BUILD_DIR    (the x64 tree: it runs here)
set -euo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/wine-env.sh" "$build/screenshot-prefix"
trap '"$WINESERVER" -k 2>/dev/null || true; [[ -z ${wine_xvfb:-} ]] || kill "$wine_xvfb"' EXIT
unset DISPLAY # a display of its own, whatever the caller's
wine_need_display
wine_prepare_prefix

drive_c=$WINEPREFIX/drive_c
rm -rf "$drive_c/Tolvane" "$drive_c/Icons" "$drive_c/wincmd"
mkdir -p "$drive_c/Tolvane" "$drive_c/Icons/Crystal" "$drive_c/Icons/Classic" "$drive_c/wincmd"
cp "$build/tolvane.exe" "$drive_c/Tolvane/"
printf '[Configuration]\r\nIconLib=\r\n' > "$drive_c/wincmd/WINCMD.INI"
for name in blue.icl green.ICL red.icl tango.icl winxp.icl readme.txt; do
  : > "$drive_c/Icons/$name"
done

# Starts the program in Wine's desktop window from `folder`, waits for it to
# settle, and grabs the screen.
grab() { # folder output
  (cd "$1" && "$WINELOADER" explorer /desktop=Tolvane,800x600 'C:\Tolvane\tolvane.exe' \
     >/dev/null 2>&1 &)
  sleep 6
  import -window root -crop 800x600+0+0 +repage "$2"
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  echo "Saved $2"
}

printf '[main]\r\nwcini_path=C:\\wincmd\\WINCMD.INI\r\n' > "$drive_c/Tolvane/tolv.ini"
grab "$drive_c/Icons" "$build/screenshot.png"

# A first run: no tolv.ini yet, so the WINCMD.INI dialog comes up first, in
# the current directory, where WINCMD.INI lies.
rm "$drive_c/Tolvane/tolv.ini"
grab "$drive_c/wincmd" "$build/screenshot-first-run.png"
