#!/usr/bin/env bash
# Checks that the build keeps the layers' direction (cmake/KalvexLayers.cmake):
# compiled with a layer's include root, an include of a header of any higher layer
# fails to compile while the layer's own headers compile; and the include check
# stops a layer on a relative include that leaves its folders, and passes one that
# stays inside.
#
#   layer-rule-test.sh <KALVEX EQ source folder> <build folder> <C++ compiler>
set -euo pipefail

src="$1"
layers="$2/layers"
cxx="$3"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

order=(core online look presets editor plugin)
declare -A folder=([core]=core [online]=online [look]=ui/look [presets]=ui/presets [editor]=ui/editor [plugin]=plugin)
# One header of each layer to include.
declare -A header=([core]=core/KalvexProcessor.h [online]=online/Diagnostics.h [look]=ui/look/ImageCache.h
                   [presets]=ui/presets/PresetBrowser.h [editor]=ui/editor/KalvexEditor.h [plugin]=)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for i in "${!order[@]}"; do
    layer="${order[$i]}"
    root="$layers/$layer"
    [ -d "$root" ] || { fail "no include root $root"; continue; }

    for j in "${!order[@]}"; do
        other="${order[$j]}"
        if [ "$j" -le "$i" ]; then
            [ -d "$root/${folder[$other]}" ] || fail "$layer cannot see the ${folder[$other]} folder below it"
            continue
        fi

        [ -e "$root/${folder[$other]}" ] && fail "$layer sees the ${folder[$other]} folder above it"

        [ -n "${header[$other]}" ] || continue
        printf '#include "%s"\n' "${header[$other]}" > "$tmp/upward.cpp"
        if out="$("$cxx" -std=c++17 -fsyntax-only -I "$root" "$tmp/upward.cpp" 2>&1)"; then
            fail "$layer compiles an include of ${header[$other]}"
        elif ! grep -q "${header[$other]}: No such file or directory" <<<"$out"; then
            fail "$layer: an include of ${header[$other]} failed for another reason: $out"
        fi
    done
done

# A header of the core that needs nothing but the standard library compiles through
# the core's root: the failures above are the missing folders, not a broken command.
printf '#include "core/params/ParameterIds.h"\n' > "$tmp/own.cpp"
"$cxx" -std=c++17 -fsyntax-only -I "$layers/core" "$tmp/own.cpp" || fail "core/params/ParameterIds.h does not compile through the core's root"

# The include check: a relative include out of the layer stops it, one inside passes.
mkdir -p "$tmp/tree/core/presets" "$tmp/tree/core/factory" "$tmp/tree/ui/look"
: > "$tmp/tree/core/factory/Inside.h"
: > "$tmp/tree/ui/look/Above.h"
check() { # <source text> -> the check's exit status
    printf '%s\n' "$1" > "$tmp/tree/core/presets/File.cpp"
    echo "$tmp/tree/core/presets/File.cpp" > "$tmp/sources"
    rm -f "$tmp/stamp"
    cmake -DLAYER=core "-DROOT=$tmp/tree" -DFOLDERS=core "-DSOURCES=$tmp/sources" "-DSTAMP=$tmp/stamp" \
          -P "$src/cmake/KalvexLayerCheck.cmake" > "$tmp/check.out" 2>&1
}
if check '#include "../../ui/look/Above.h"'; then
    fail "the include check passed a relative include out of the layer"
elif ! grep -q 'core/presets/File.cpp: #include "../../ui/look/Above.h" is outside the core layer' "$tmp/check.out"; then
    fail "the include check failed without naming the include: $(cat "$tmp/check.out")"
fi
check '#include "../factory/Inside.h"' && [ -f "$tmp/stamp" ] || fail "the include check refused a relative include inside the layer: $(cat "$tmp/check.out")"

[ "$failures" -eq 0 ] || exit 1
echo "Layer rule holds"
