#!/bin/sh
# Renders the program's icon for the hicolor theme sizes: trimora-<size>.png beside this script,
# 16 pixels from trimora-16.svg, the others from trimora.svg. Run it again after changing an SVG
# and commit the pictures: sh make-trimora-pngs.sh (needs rsvg-convert, package librsvg2-bin).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
for size in 16 24 32 48 64 128 256; do
  source="$here/trimora.svg"
  [ "$size" -eq 16 ] && source="$here/trimora-16.svg"
  rsvg-convert --width "$size" --height "$size" --output "$here/trimora-$size.png" "$source"
done
