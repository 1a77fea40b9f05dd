#!/usr/bin/env bash
# Builds KALVEX EQ and its tests with ThreadSanitizer (a build folder of its own)
# and runs the in-process state-platform and MIDI-learn tests under it: the tests
# that drive the platform from host, audio and message threads at once. Any report
# fails the test that caused it. Extra arguments go to ctest.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVEX_TSAN_BUILD_DIR:-$root/build/tsan}"

"$root/tools/deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVEX_SANITIZER=thread \
      -DKALVEX_BUILD_TESTS=ON -DKALVEX_BUILD_BENCH=OFF -DKALVEX_CLAP_FETCH=OFF

targets=()
for suite in platform midi; do
    if [ -d "$root/tests/$suite" ]; then
        targets+=("test_$suite")
    fi
done

cmake --build "$build" --target "${targets[@]}" -j"${KALVEX_JOBS:-$(nproc)}"

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tools/tsan.supp ${TSAN_OPTIONS:-}"

labels="$(IFS='|'; echo "${targets[*]//test_/}")"
ctest --test-dir "$build" --output-on-failure -j"${KALVEX_JOBS:-$(nproc)}" -L "^($labels)\$" "$@"
