#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds KALVEX EQ in Release and installs
# "KALVEX EQ.vst3" into ~/.vst3, the per-user VST3 folder on Linux.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVEX_BUILD_DIR:-$root/build/release}"

"$root/tools/deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVEX_BUILD_TESTS=OFF -DKALVEX_BUILD_BENCH=OFF
cmake --build "$build" --target KalvexEQ_VST3 -j"${KALVEX_JOBS:-$(nproc)}"

bundle="$build/plugin/KalvexEQ_artefacts/Release/VST3/KALVEX EQ.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/KALVEX EQ.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/KALVEX EQ.vst3"
