#!/usr/bin/env bash
# Draws the application icon, res/configurator.ico: a thermometer with two
# radio waves, drawn once at 256 px with thick strokes so that it still
# reads at 16 px, then reduced to 48, 32 and 16 px images (32 bpp, alpha).
# Run it again after changing the drawing and commit the result.
set -euo pipefail
cd "$(dirname "$0")/.."

outline='#202838'
convert -size 256x256 xc:none \
  -stroke "$outline" -strokewidth 14 \
  -fill white   -draw 'roundrectangle 62,18 134,190 36,36' \
  -fill '#e02020' -draw 'circle 98,196 98,144' \
  -stroke none \
  -fill '#e02020' -draw 'rectangle 84,80 112,170' \
  -fill none -stroke '#1e78e0' -strokewidth 20 \
  -draw 'path "M 161,57 A 44,44 0 0,1 192,89"' \
  -draw 'path "M 173,15 A 88,88 0 0,1 235,77"' \
  -define icon:auto-resize=48,32,16 \
  res/configurator.ico
