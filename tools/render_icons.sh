#!/usr/bin/env bash
# Renders packaging/icons/silbenwerker.svg to the PNG sizes that the program
# embeds (window and caption-strip icon) and that the install puts into the
# hicolor theme. Needs rsvg-convert (Debian package librsvg2-bin, installed
# below when missing). The build only uses the committed PNGs; it never runs
# this script.
#
# Usage: tools/render_icons.sh [OUT_DIR]     (default: resources/ICON of the repo)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
svg="$here/../packaging/icons/silbenwerker.svg"
out="${1:-$here/../resources/ICON}"

if ! command -v rsvg-convert >/dev/null; then
  apt-get update && apt-get install -y librsvg2-bin
fi

mkdir -p "$out"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --output "$out/silbenwerker-$size.png" "$svg"
done
