#!/bin/sh
# Draws the program's pictures into src/resources/pictures and its icon for the desktop into
# src/resources/icons: runs bidmoor-draw-pictures (PNG files), then turns the flags and the About
# frames into GIF files with ImageMagick.
#
#   tools/draw-pictures/draw.sh [BUILD_DIRECTORY]     (default: build)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
program="$build/tools/draw-pictures/bidmoor-draw-pictures"
cmake --build "$build" --target bidmoor-draw-pictures

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
QT_QPA_PLATFORM=offscreen "$program" "$work"

out="$root/src/resources/pictures"
mkdir -p "$out"
for picture in "$work"/bitmap*.png "$work"/start.png "$work"/stop.png "$work"/export.png \
    "$work"/icon128-*.png; do
    cp "$picture" "$out/"
done

# The desktop icon, installed into the hicolor theme.
rm -rf "$root/src/resources/icons/hicolor"
mkdir -p "$root/src/resources/icons"
cp -R "$work/hicolor" "$root/src/resources/icons/"

# No dithering: the pictures have few colours and dither noise shows at these sizes.
for flag in usa usaselected uk ukselected; do
    convert "$work/$flag.png" +dither -colors 256 "$out/$flag.gif"
done

# Whole frames, none relying on the one before; the last one stays a little longer.
convert -dispose None -loop 0 \
    -delay 12 "$work/about-0.png" "$work/about-1.png" "$work/about-2.png" "$work/about-3.png" \
    "$work/about-4.png" "$work/about-5.png" "$work/about-6.png" \
    -delay 90 "$work/about-7.png" \
    +dither -colors 256 "$out/About.gif"

echo "pictures written to $out"
