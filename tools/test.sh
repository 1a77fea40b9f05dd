#!/usr/bin/env bash
# Builds KALVEX EQ with its tests (Release) and runs every test.
# The tests use temporary HOME and XDG folders; nothing in your home is touched.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVEX_BUILD_DIR:-$root/build/test}"

"$root/tools/deps.sh"
# The test in a real DAW needs Ardour; it is skipped when Ardour cannot be installed.
"$root/tools/deps-ardour.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVEX_BUILD_TESTS=ON -DKALVEX_BUILD_BENCH=ON \
      -DKALVEX_CLAP_JUCE_EXTENSIONS_DIR="${KALVEX_CLAP_JUCE_EXTENSIONS_DIR:-}"
cmake --build "$build" -j"${KALVEX_JOBS:-$(nproc)}"

# Rendering needs no display, but give one to anything that asks for it.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1 && [ -z "${KALVEX_NO_XVFB:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir "$build" --output-on-failure -j"${KALVEX_JOBS:-$(nproc)}" "$@"
fi

ctest --test-dir "$build" --output-on-failure -j"${KALVEX_JOBS:-$(nproc)}" "$@"
