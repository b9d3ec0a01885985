#!/bin/sh
# Draws the module's icon (resource 100) and banner bitmap (resource 101) with ImageMagick.
# The outputs are committed; run this again only when the art changes.
set -eu
cd "$(dirname "$0")"
font=DejaVu-Sans-Bold

# Banner: 88x266 pixels fits the 61x186 dialog-unit frame with the usual dialog fonts; a deep blue
# gradient, a box outline and the name written upwards. 8-bit RLE keeps it small.
convert -size 88x266 gradient:'#1b3a6b'-'#3f8fd2' \
  -fill none -stroke '#e8f1fb' -strokewidth 3 \
  -draw 'path "M 30,60 L 62,44 L 62,84 L 30,100 Z M 30,60 L 14,50 L 14,90 L 30,100"' \
  -draw 'line 14,50 46,34' -draw 'line 46,34 62,44' \
  -stroke none -fill '#ffffff' -font $font -pointsize 30 \
  -gravity south -annotate 270x270+0+64 'qelsfx' \
  +dither -colors 32 -type Palette -compress RLE BMP3:banner.bmp

# Icon: the same box on the gradient, at 16, 32 and 48 pixels.
for size in 16 32 48; do
  convert -size 48x48 gradient:'#1b3a6b'-'#3f8fd2' \
    -fill '#e8f1fb' -stroke '#e8f1fb' -strokewidth 2 \
    -draw 'path "M 24,20 L 40,12 L 40,30 L 24,38 Z"' \
    -fill '#9cc5ee' -draw 'path "M 24,20 L 8,12 L 8,30 L 24,38 Z"' \
    -fill '#ffffff' -draw 'path "M 8,12 L 24,4 L 40,12 L 24,20 Z"' \
    -resize ${size}x${size} +dither -colors 64 -type Palette icon-$size.png
done
convert icon-16.png icon-32.png icon-48.png qelsfx.ico
rm -f icon-16.png icon-32.png icon-48.png
