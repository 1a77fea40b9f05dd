#!/usr/bin/env bash
# Builds KALVEX EQ and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (a build folder of its own, build/asan) and runs test suites under them: memory
# errors, leaks (LeakSanitizer at each test process's exit) and undefined behaviour.
# Any report fails the test that caused it.
#
# Suites: the folder names below tests/ given in KALVEX_ASAN_SUITES (for example
# "platform presets settings"); every suite but the one in Ardour (which cannot load
# a sanitized plug-in) when it is unset. Extra arguments go to ctest.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVEX_ASAN_BUILD_DIR:-$root/build/asan}"

"$root/tools/deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVEX_SANITIZER=address,undefined \
      -DKALVEX_BUILD_TESTS=ON -DKALVEX_BUILD_BENCH=OFF \
      -DKALVEX_CLAP_JUCE_EXTENSIONS_DIR="${KALVEX_CLAP_JUCE_EXTENSIONS_DIR:-}"

targets=()
if [ -n "${KALVEX_ASAN_SUITES:-}" ]; then
    for suite in $KALVEX_ASAN_SUITES; do
        if [ -d "$root/tests/$suite" ]; then
            targets+=("test_$suite")
        fi
    done
fi

# Programs the build itself runs (JUCE's helpers) are sanitized too: their leaks at
# exit are not ours and must not stop the build.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" ${targets[@]:+--target "${targets[@]}"} -j"${KALVEX_JOBS:-$(nproc)}"

export ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 strict_string_checks=1 detect_stack_use_after_return=1 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 suppressions=$root/tools/ubsan.supp ${UBSAN_OPTIONS:-}"

args=(--test-dir "$build" --output-on-failure -j"${KALVEX_JOBS:-$(nproc)}")
if [ ${#targets[@]} -gt 0 ]; then
    labels="$(IFS='|'; echo "${targets[*]//test_/}")"
    args+=(-L "^($labels)\$")
else
    # Ardour is not built with the sanitizers and cannot load a plug-in that is.
    args+=(-LE "^ardour\$")
fi

# Rendering needs no display, but give one to anything that asks for it.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1 && [ -z "${KALVEX_NO_XVFB:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" ctest "${args[@]}" "$@"
fi

ctest "${args[@]}" "$@"
