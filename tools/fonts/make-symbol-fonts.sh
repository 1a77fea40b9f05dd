#!/usr/bin/env bash
# Rebuilds the two small symbol faces in resources/symbols/ from Debian's DejaVu Sans
# (package fonts-dejavu-core; subsetting needs python3-fonttools).
#
# Barlow has no arrows, stars, triangles or menu glyphs, and JUCE 7 on Linux has no
# per-glyph font fallback, so the interface fonts borrow these glyphs from here.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/resources/symbols"
src="/usr/share/fonts/truetype/dejavu"

# ‹ › → ↶ ↷ ⇥ ☰ ★ ☆ ▸ ▾ ⟲
unicodes="U+2039,U+203A,U+2192,U+21B6,U+21B7,U+21E5,U+2630,U+2605,U+2606,U+25B8,U+25BE,U+27F2"

mkdir -p "$out"
for face in DejaVuSans DejaVuSans-Bold; do
    /usr/bin/python3 -m fontTools.subset "$src/$face.ttf" \
        --unicodes="$unicodes" \
        --layout-features='' --no-hinting --desubroutinize \
        --name-IDs='*' --name-languages='*' \
        --output-file="$out/$face-Symbols.ttf"
done

cp /usr/share/doc/fonts-dejavu-core/copyright "$out/DejaVu-LICENSE.txt"
