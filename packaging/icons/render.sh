#!/usr/bin/env bash
# Renders the committed PNG icons from zrt1setup.svg (needs rsvg-convert, Debian librsvg2-bin).
# Run after changing the drawing; the build itself only copies the PNG files.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" zrt1setup.svg -o "zrt1setup-$size.png"
done
