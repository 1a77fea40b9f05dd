#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds KALVEX EQ in Release and installs
# "KALVEX EQ.vst3" into ~/.vst3, the per-user VST3 folder on Linux; with
# KALVEX_CLAP_JUCE_EXTENSIONS_DIR set, also "KALVEX EQ.clap" into ~/.clap.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVEX_BUILD_DIR:-$root/build/release}"

"$root/tools/deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVEX_BUILD_TESTS=OFF -DKALVEX_BUILD_BENCH=OFF \
      -DKALVEX_CLAP_JUCE_EXTENSIONS_DIR="${KALVEX_CLAP_JUCE_EXTENSIONS_DIR:-}"

targets=(KalvexEQ_VST3)
with_clap=false
if grep -q '^KALVEX_WITH_CLAP:INTERNAL=ON$' "$build/CMakeCache.txt"; then
    with_clap=true
    targets+=(KalvexEQ_CLAP)
fi

cmake --build "$build" --target "${targets[@]}" -j"${KALVEX_JOBS:-$(nproc)}"

bundle="$build/plugin/KalvexEQ_artefacts/Release/VST3/KALVEX EQ.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/KALVEX EQ.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/KALVEX EQ.vst3"

if $with_clap; then
    mkdir -p "$HOME/.clap"
    cp "$build/plugin/KalvexEQ_artefacts/Release/CLAP/KALVEX EQ.clap" "$HOME/.clap/"
    echo "Installed: $HOME/.clap/KALVEX EQ.clap"
fi
