#!/usr/bin/env bash
# Renders the icon's PNG sizes from icons/vigilog.svg (needs rsvg-convert,
# Debian package librsvg2-bin). The PNGs are kept in the tree, so building
# and installing need no SVG renderer; run this again after editing the SVG.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$here/icons/vigilog.svg" -o "$here/icons/vigilog-$size.png"
done
