#!/usr/bin/env bash
# Regenerates the front-panel art, the logos and "ui_layout.json" in resources/panel/
# with the art generator (tools/artgen), then rebuild the plug-in to embed them.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVEX_ART_BUILD_DIR:-$root/build/art}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVEX_BUILD_TOOLS=ON \
      -DKALVEX_BUILD_TESTS=OFF -DKALVEX_BUILD_BENCH=OFF -DKALVEX_CLAP_FETCH=OFF >/dev/null
cmake --build "$build" --target KalvexArtGen -j"${KALVEX_JOBS:-$(nproc)}"

"$build/tools/artgen/KalvexArtGen_artefacts/Release/KalvexArtGen" "$root/resources" "$@"
