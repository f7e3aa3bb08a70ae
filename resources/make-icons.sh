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

# The Windows program's icon (windows/tolvane.ico): the same two 256-colour
# images first, unchanged, then the larger ones that today's scales and
# Explorer's larger views need, drawn from tolvane.svg itself: 48 pixels in
# 32-bit colour with alpha, and 256 pixels as PNG, as Windows Vista and later
# take them. Needs rsvg-convert (Debian's librsvg2-bin).
rsvg-convert -w 48 -h 48 tolvane.svg -o windows/tolvane-48.png
rsvg-convert -w 256 -h 256 tolvane.svg -o windows/tolvane-256.png
python3 - <<'PYTHON'
import struct, subprocess

def entries_of(ico):
    count = struct.unpack_from('<HHH', ico)[2]
    for i in range(count):
        w, h, colours, _, planes, bits, size, offset = struct.unpack_from('<BBBBHHII', ico, 6 + 16 * i)
        yield (w, h, colours, planes, bits, ico[offset:offset + size])

def bitmap_of(png, side):
    # A 32-bit DIB: BGRA rows bottom-up, then an all-opaque AND mask.
    rgba = subprocess.run(['convert', png, 'rgba:-'], check=True, capture_output=True).stdout
    rows = [rgba[y * side * 4:(y + 1) * side * 4] for y in range(side)]
    pixels = b''.join(bytes(b for p in range(side) for b in (r[4*p+2], r[4*p+1], r[4*p], r[4*p+3])) for r in reversed(rows))
    mask = b'\0' * (((side + 31) // 32) * 4 * side)
    header = struct.pack('<IiiHHIIiiII', 40, side, 2 * side, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask

old = open('tolvane.ico', 'rb').read()
images = [e for e in entries_of(old) if e[0] in (16, 32)]
images.append((48, 48, 0, 1, 32, bitmap_of('windows/tolvane-48.png', 48)))
images.append((0, 0, 0, 1, 32, open('windows/tolvane-256.png', 'rb').read()))
out = struct.pack('<HHH', 0, 1, len(images))
offset = 6 + 16 * len(images)
for w, h, colours, planes, bits, data in images:
    out += struct.pack('<BBBBHHII', w, h, colours, 0, planes, bits, len(data), offset)
    offset += len(data)
out += b''.join(e[5] for e in images)
open('windows/tolvane.ico', 'wb').write(out)
PYTHON
