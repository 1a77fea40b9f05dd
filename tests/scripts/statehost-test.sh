#!/usr/bin/env bash
# A validator's random-order state round trip, by the shared statehost tool (JUCE's
# VST3 hosting, the host pluginval uses), against the built bundle: every mode, 200
# iterations each, none may come back unrestored or name another preset.
#
#   statehost-test.sh <statehost source folder> <KALVEX EQ.vst3> <work folder>
#
# Exit status: 0 passed, 1 failed, 77 skipped (no statehost beside the repository,
# no bundle).
set -uo pipefail

source_dir=$1
bundle=$2
work=$3

[ -f "$source_dir/statehost.cpp" ] ||
    { echo "Skipped: no statehost at $source_dir (the shared tools folder beside the repository)"; exit 77; }
[ -d "$bundle" ] || { echo "Skipped: no built bundle at $bundle"; exit 77; }
bundle=$(cd "$bundle" && pwd) # JUCE finds the module inside by the bundle's own name

mkdir -p "$work"
cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1 ||
    { echo "FAIL: statehost did not configure"; tail -20 "$work/configure.log"; exit 1; }
cmake --build "$work/build" -j4 >"$work/build.log" 2>&1 ||
    { echo "FAIL: statehost did not build"; tail -20 "$work/build.log"; exit 1; }

host="$work/build/statehost_artefacts/Release/statehost"
[ -x "$host" ] || { echo "FAIL: no statehost program in $work/build"; exit 1; }

# It needs an X display (JUCE's GUI is initialised); the test command gives one.
run=("$host")
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 1920x1080x24" "$host")

failures=0

for mode in all programonly noprogram programstate programstate-editor; do
    home=$(mktemp -d)
    HOME=$home timeout 600 "${run[@]}" "$bundle" 200 "$mode" >"$work/$mode.log" 2>&1
    rm -rf "$home"

    result=$(grep "^mode $mode:" "$work/$mode.log")
    echo "${result:-mode $mode: no result}"

    case $mode in
        programstate*) grep -q "another preset 0 times, 50 ms later 0 times" <<<"$result" ;;
        *) grep -q ", 0 not restored" <<<"$result" ;;
    esac || { failures=$((failures + 1)); grep -v "^mode " "$work/$mode.log" | head -5; }
done

echo "$failures mode(s) failed"
[ "$failures" -eq 0 ]
