#!/usr/bin/env bash
# Renders the front panel with the plug-in's own panel code (tools/panelshot) into
# docs/panel.png, the screenshot at the top of the README. Run it after changing the
# panel or its art (./tools/make-art.sh).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVEX_BUILD_DIR:-$root/build/test}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target kalvex_panelshot -j"${KALVEX_JOBS:-$(nproc)}"

"$build/tools/panelshot/kalvex-panelshot" "$root/docs/panel.png" 1
