#!/usr/bin/env bash
# Shows the real window on a virtual X display and saves a picture of it, to
# look at before calling a change to the window done.
#
# The program runs from a scratch copy with a tolv.ini beside it, so that it
# starts without asking for WINCMD.INI, and in a scratch folder of sample
# icon libraries, so that the lists have something to show. A second picture
# shows a first run, with the WINCMD.INI dialog.
set -euo pipefail
build=$(realpath "$1")
output="$build/screenshot.png"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/bin" "$scratch/icons/Crystal" "$scratch/icons/Classic"
cp "$build/app/tolvane" "$scratch/bin/"
printf '[main]\r\nwcini_path=/home/user/.wine/drive_c/wincmd/WINCMD.INI\r\n' > "$scratch/bin/tolv.ini"
for name in blue.icl green.ICL red.icl tango.icl winxp.icl readme.txt; do
  : > "$scratch/icons/$name"
done

# Starts the program on a fresh virtual display, waits for it to settle, and
# grabs the whole screen.
grab() { # output
  xvfb-run -a -s "-screen 0 800x600x24 -dpi 96" bash -c '
    "$1" &
    program=$!
    sleep 3
    import -window root "$2"
    kill $program
  ' _ "$scratch/bin/tolvane" "$1"
  echo "Saved $1"
}

cd "$scratch/icons"
grab "$output"

# A first run: no tolv.ini yet, so the WINCMD.INI dialog comes up first.
rm "$scratch/bin/tolv.ini"
grab "$build/screenshot-first-run.png"
