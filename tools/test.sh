#!/usr/bin/env bash
# Builds KALVEX EQ with its tests (Release) and runs every test, then lists the
# tests that were skipped and why. Extra arguments go to ctest.
# The tests use temporary HOME and XDG folders; nothing in your home is touched.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVEX_BUILD_DIR:-$root/build/test}"

# The test in a real DAW needs Ardour; it is skipped when Ardour cannot be installed.
"$root/tools/deps.sh" --with-ardour

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVEX_BUILD_TESTS=ON -DKALVEX_BUILD_BENCH=ON \
      -DKALVEX_CLAP_JUCE_EXTENSIONS_DIR="${KALVEX_CLAP_JUCE_EXTENSIONS_DIR:-}"
cmake --build "$build" -j"${KALVEX_JOBS:-$(nproc)}"

junit="$build/Testing/last-run.junit.xml"
rm -f "$junit"
ctest_cmd=(ctest --test-dir "$build" --output-on-failure --output-junit "$junit" -j"${KALVEX_JOBS:-$(nproc)}" "$@")

# Rendering needs no display, but give one to anything that asks for it.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1 && [ -z "${KALVEX_NO_XVFB:-}" ]; then
    ctest_cmd=(xvfb-run -a -s "-screen 0 1920x1080x24" "${ctest_cmd[@]}")
fi

status=0
"${ctest_cmd[@]}" || status=$?
"$root/tools/skipped-tests.sh" "$junit"
exit $status
