#!/usr/bin/env bash
# Shows the Windows build's real window under Wine, on a virtual X display
# with Wine's own desktop (so that the title bar shows), and saves pictures of
# it, to look at before calling a change to the window done: the main window
# browsing a folder of sample icon libraries at 100 %, 125 %, 150 % and 200 %
# of the standard scale, the same in a dark high-contrast colour scheme, and
# a first run with the WINCMD.INI dialog.
#
#   scripts/screenshot-windows.sh BUILD_DIR    (either tree: both run here)
#
# Saves BUILD_DIR/screenshot.png, screenshot-125.png, screenshot-150.png,
# screenshot-200.png, screenshot-high-contrast.png and
# screenshot-first-run.png.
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
grab() { # folder output [desktop size]
  local size=${3:-800x600}
  (cd "$1" && "$WINELOADER" explorer /desktop=Tolvane,"$size" 'C:\Tolvane\tolvane.exe' \
     >/dev/null 2>&1 &)
  sleep 6
  import -window root -crop "$size"+0+0 +repage "$2"
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
  echo "Saved $2"
}

# Sets values of the prefix's registry, read by the next start.
registry() { # key name type data
  "$WINELOADER" reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1
  "$WINESERVER" -w 2>/dev/null || true
}

# The scale, as Wine takes it: dots per inch of the screen (96 is 100 %).
scale() { # dpi
  registry 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD "$1"
}

printf '[main]\r\nwcini_path=C:\\wincmd\\WINCMD.INI\r\n' > "$drive_c/Tolvane/tolv.ini"
scale 96
grab "$drive_c/Icons" "$build/screenshot.png"
scale 120
grab "$drive_c/Icons" "$build/screenshot-125.png" 1024x768
scale 144
grab "$drive_c/Icons" "$build/screenshot-150.png" 1024x768
scale 192
grab "$drive_c/Icons" "$build/screenshot-200.png" 1280x1024
scale 96

# "High Contrast Black": white text on black faces; the prefix's own colours
# are put back afterwards.
colors='HKCU\Control Panel\Colors'
saved_colors=$("$WINELOADER" reg query "$colors" 2>/dev/null | tr -d '\r' |
  sed -n 's/^ *\([A-Za-z]*\) *REG_SZ *\(.*\)$/\1=\2/p')
for pair in Background=0\ 0\ 0 ButtonFace=0\ 0\ 0 ButtonText=255\ 255\ 255 Window=0\ 0\ 0 \
  WindowText=255\ 255\ 255 WindowFrame=255\ 255\ 255 ButtonShadow=128\ 128\ 128 \
  ButtonHilight=255\ 255\ 255 ButtonLight=255\ 255\ 255 ButtonDkShadow=128\ 128\ 128 \
  Hilight=26\ 235\ 255 HilightText=0\ 0\ 0 GrayText=63\ 242\ 63 Menu=0\ 0\ 0 \
  MenuText=255\ 255\ 255 ActiveTitle=0\ 0\ 0 TitleText=255\ 255\ 255; do
  registry "$colors" "${pair%%=*}" REG_SZ "${pair#*=}"
done
grab "$drive_c/Icons" "$build/screenshot-high-contrast.png"
while IFS= read -r pair; do
  [[ -n $pair ]] && registry "$colors" "${pair%%=*}" REG_SZ "${pair#*=}"
done <<<"$saved_colors"

# A first run: no tolv.ini yet, so the WINCMD.INI dialog comes up first, in
# the current directory, where WINCMD.INI lies.
rm "$drive_c/Tolvane/tolv.ini"
grab "$drive_c/wincmd" "$build/screenshot-first-run.png"
