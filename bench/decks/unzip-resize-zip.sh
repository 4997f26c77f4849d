#!/bin/sh
# The yardstick for the engine's time on a presentation: unzip it, resize every JPEG of
# ppt/media with ImageMagick to SIZE (default 640x480, a quarter of a 10-inch slide on a
# 1280-pixel screen), and zip it again.
#   unzip-resize-zip.sh DECK OUTPUT [SIZE]
set -eu
deck=$(realpath "$1")
output=$(realpath -m "$2")
size=${3:-640x480}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unzip -q "$deck"
for picture in ppt/media/*.jpeg; do
    convert "$picture" -resize "$size" "$picture"
done
rm -f "$output"
zip -q -r -X "$output" '[Content_Types].xml' .
