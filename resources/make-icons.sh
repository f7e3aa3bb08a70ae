#!/usr/bin/env bash
# Draws the program's icon at 32x32 and 16x16 pixels from the same shapes as
# tolvane.svg, scaled, since the SVG renderer is not part of the build. The PNG
# files are committed; run this only after changing the picture.
set -euo pipefail
cd "$(dirname "$0")"

draw() { # size output
  local s=$1
  local k
  k=$(echo "scale=4; $s/32" | bc)
  sc() { printf '%.1f' "$(echo "$1*$k" | bc)"; }
  convert -size "${s}x${s}" xc:none \
    -fill '#f4f1e8' -stroke '#5a4a2f' -strokewidth 1 \
    -draw "roundrectangle $(sc 2.5),$(sc 4.5) $(sc 25.5),$(sc 27.5) 2,2" \
    -stroke none \
    -fill '#c8372d' -draw "rectangle $(sc 6),$(sc 8) $(sc 12.6),$(sc 14.6)" \
    -fill '#2d6fc8' -draw "rectangle $(sc 15),$(sc 8) $(sc 21.6),$(sc 14.6)" \
    -fill '#3a9a3f' -draw "rectangle $(sc 6),$(sc 17) $(sc 12.6),$(sc 23.6)" \
    -fill '#e0a020' -draw "rectangle $(sc 15),$(sc 17) $(sc 21.6),$(sc 23.6)" \
    -fill none -stroke black -strokewidth 1.5 \
    -draw "rectangle $(sc 14),$(sc 16) $(sc 22.6),$(sc 24.6)" \
    -stroke none -fill '#404040' \
    -draw "polygon $(sc 21),$(sc 29) $(sc 30),$(sc 20) $(sc 27),$(sc 17) $(sc 18),$(sc 26)" \
    -fill '#d8b070' -draw "polygon $(sc 18),$(sc 26) $(sc 17),$(sc 30) $(sc 21),$(sc 29)" \
    -define png:color-type=6 "$2"
}

draw 32 tolvane-32.png
draw 16 tolvane-16.png

# The ICO file holds both sizes, in 256 colours with a transparency mask: the
# window icon on Linux and the executable's main icon on Windows
# (windows/tolvane.rc), whose Explorer and taskbar show the same images as the
# window. Edges that were half transparent become wholly one or the other.
convert tolvane-16.png tolvane-32.png -type PaletteAlpha tolvane.ico
