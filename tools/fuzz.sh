#!/usr/bin/env bash
# Fuzzes every reader of outside input (the state blob, preset files, the settings
# file, the update answer) with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer: a configuration of its own built with clang in
# build/fuzz (JUCE compiled once there), programs fuzz_<target> from tests/fuzz/targets.
#
#   tools/fuzz.sh                  every target
#   tools/fuzz.sh state answer     only those
#
# For each target: first every kept input (tests/fuzz/corpus/<target> and the inputs
# that once failed, tests/fuzz/regressions/<target>) once, then fuzzing from a copy of
# the corpus for KALVEX_FUZZ_SECONDS seconds (60), all targets at once, each on a
# 512 KiB stack. Any crash, leak, undefined behaviour, input that takes more than 1 s,
# allocation over 512 MiB or failed round-trip check fails the run; the input is left
# in build/fuzz/findings/<target>/ (copy it into tests/fuzz/regressions/<target>/ with
# the mend, so it stays a test). Prints each target's executions per second and
# corpus size at the end.
#
# Environment: KALVEX_FUZZ_SECONDS (per target), KALVEX_FUZZ_BUILD_DIR (build/fuzz),
# KALVEX_JOBS (build jobs).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVEX_FUZZ_BUILD_DIR:-$root/build/fuzz}"
seconds="${KALVEX_FUZZ_SECONDS:-60}"
all_targets=(state preset settings answer)
targets=("${@:-${all_targets[@]}}")

for t in "${targets[@]}"; do
    if [[ ! " ${all_targets[*]} " == *" $t "* ]]; then
        echo "usage: $0 [${all_targets[*]}]..." >&2
        exit 2
    fi
done

"$root/tools/deps.sh"

mkdir -p "$build/logs"
echo "Building the fuzz targets in $build (log: $build/logs/build.log)"
start=$SECONDS

# Programs the build itself runs (JUCE's helpers) are sanitized too: their leaks at
# exit are not ours and must not stop the build.
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
             -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
             -DKALVEX_SANITIZER=address,undefined -DKALVEX_BUILD_FUZZ=ON \
             -DKALVEX_BUILD_TESTS=OFF -DKALVEX_BUILD_BENCH=OFF -DKALVEX_CLAP_FETCH=OFF &&
       ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" --target "${targets[@]/#/fuzz_}" -j"${KALVEX_JOBS:-$(nproc)}"
     } >"$build/logs/build.log" 2>&1; then
    grep -E "error|Error" "$build/logs/build.log" | head -40 || tail -40 "$build/logs/build.log"
    echo "Building the fuzz targets failed" >&2
    exit 1
fi
echo "Built in $((SECONDS - start)) s; fuzzing ${targets[*]} for $seconds s each"

export ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 detect_stack_use_after_return=1 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 suppressions=$root/tools/ubsan.supp ${UBSAN_OPTIONS:-}"
if command -v llvm-symbolizer-14 >/dev/null 2>&1; then
    export ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer-14)"
fi

limits=(-timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=512)

# The dictionary of a target's format.
dictionary_of() {
    case "$1" in
        answer) echo "$root/tests/fuzz/dictionaries/json.dict" ;;
        *)      echo "$root/tests/fuzz/dictionaries/xml.dict" ;;
    esac
}

# Runs one target: the kept inputs once, then fuzzing; the log in $build/logs.
fuzz_target() {
    local t="$1" program="$build/tests/fuzz/targets/fuzz_$1"
    local corpus="$build/corpus/$t" findings="$build/findings/$t" log="$build/logs/$t.log"
    rm -rf "$corpus" "$findings"
    mkdir -p "$corpus" "$findings"
    cp "$root/tests/fuzz/corpus/$t/"* "$corpus/"

    # The stack a host may give the thread that reads (some give 512 KiB).
    ulimit -s 512

    local kept=("$root/tests/fuzz/corpus/$t/"*)
    if [ -d "$root/tests/fuzz/regressions/$t" ]; then
        kept+=("$root/tests/fuzz/regressions/$t/"*)
    fi

    {
        echo "== $t: ${#kept[@]} kept inputs"
        "$program" "${limits[@]}" -artifact_prefix="$findings/" "${kept[@]}" &&
        echo "== $t: fuzzing for $seconds s" &&
        "$program" "${limits[@]}" -max_len=16384 -max_total_time="$seconds" -print_final_stats=1 \
                   -dict="$(dictionary_of "$t")" -artifact_prefix="$findings/" "$corpus"
    } >"$log" 2>&1
}

pids=()
for t in "${targets[@]}"; do
    fuzz_target "$t" &
    pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
    if ! wait "${pids[$i]}"; then
        failed+=("${targets[$i]}")
    fi
done

echo
for t in "${targets[@]}"; do
    log="$build/logs/$t.log"
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
    corpus="$(find "$build/corpus/$t" -type f | wc -l)"
    printf '%-9s %8s runs %7s exec/s  corpus %5s inputs (%s kept)\n' "$t" "${runs:-?}" "${speed:-?}" "$corpus" \
           "$(find "$root/tests/fuzz/corpus/$t" -type f | wc -l)"
done

if [ ${#failed[@]} -gt 0 ]; then
    for t in "${failed[@]}"; do
        echo
        echo "== fuzz_$t failed (log: $build/logs/$t.log, inputs: $build/findings/$t/):"
        tail -60 "$build/logs/$t.log"
    done
    exit 1
fi

echo "Fuzzing done: no finding in ${#targets[@]} targets."
