#!/usr/bin/env bash
# Draws Tarvesk's icon (a payroll sheet with a yuan coin) and packs it into
# tarvesk.ico at 16, 24, 32, 48 and 256 pixels. Needs ImageMagick. The .ico
# is committed; run this only to change the drawing.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

convert -size 256x256 xc:none \
  -fill '#1f5fa8' -draw 'roundrectangle 8,8 247,247 36,36' \
  -fill '#ffffff' -draw 'rectangle 44,40 196,212' \
  -fill '#d4e3f5' -draw 'rectangle 44,40 196,76' \
  -stroke '#7a9cc6' -strokewidth 6 \
  -draw 'line 44,76 196,76' -draw 'line 44,122 196,122' -draw 'line 44,168 196,168' \
  -draw 'line 96,40 96,212' -draw 'line 146,40 146,212' \
  -stroke none -fill '#e8a317' -draw 'circle 184,184 184,124' \
  -fill '#fff6d8' -draw 'circle 184,184 184,136' \
  -stroke '#b36b00' -strokewidth 12 -fill none \
  -draw 'line 160,156 184,184' -draw 'line 208,156 184,184' -draw 'line 184,184 184,218' \
  -strokewidth 9 -draw 'line 164,190 204,190' -draw 'line 164,206 204,206' \
  "$tmp/icon-256.png"

for size in 16 24 32 48; do
  convert "$tmp/icon-256.png" -resize ${size}x${size} "$tmp/icon-$size.png"
done
convert "$tmp/icon-16.png" "$tmp/icon-24.png" "$tmp/icon-32.png" "$tmp/icon-48.png" "$tmp/icon-256.png" tarvesk.ico
