#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds KALVEX EQ in Release and installs
# "KALVEX EQ.vst3" into ~/.vst3 and "KALVEX EQ.clap" into ~/.clap, the per-user
# plug-in folders on Linux.
#
# The CLAP plug-in needs clap-juce-extensions: from KALVEX_CLAP_JUCE_EXTENSIONS_DIR
# when set, else fetched by CMake from KALVEX_CLAP_REPOSITORY (default: upstream on
# GitHub). When it cannot be had, only the VST3 is built and the last lines say so.
#
# What this script installs is listed, with a fingerprint of each, in
# $XDG_STATE_HOME/Velk DSP/KALVEX EQ/installed-by-build.txt; a plug-in that an
# earlier run installed and this run no longer builds is removed (only when it is
# still the one this script put there).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KALVEX_BUILD_DIR:-$root/build/release}"
manifest_dir="${XDG_STATE_HOME:-$HOME/.local/state}/Velk DSP/KALVEX EQ"
manifest="$manifest_dir/installed-by-build.txt"

"$root/tools/deps.sh"

cmake_args=(-DCMAKE_BUILD_TYPE=Release -DKALVEX_BUILD_TESTS=OFF -DKALVEX_BUILD_BENCH=OFF
            -DKALVEX_CLAP_JUCE_EXTENSIONS_DIR="${KALVEX_CLAP_JUCE_EXTENSIONS_DIR:-}")
if [ -n "${KALVEX_CLAP_REPOSITORY:-}" ]; then
    cmake_args+=(-DKALVEX_CLAP_REPOSITORY="$KALVEX_CLAP_REPOSITORY")
fi

# Each run tries the fetch again (a configure inside the build does not).
rm -f "$build/_deps/clap-juce-extensions.failed"

cmake -S "$root" -B "$build" "${cmake_args[@]}"

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

targets=(KalvexEQ_VST3)
with_clap=false
if [ "$(cache_value KALVEX_WITH_CLAP)" = ON ]; then
    with_clap=true
    targets+=(KalvexEQ_CLAP)
fi

cmake --build "$build" --target "${targets[@]}" -j"${KALVEX_JOBS:-$(nproc)}"

# A fingerprint of an installed file or bundle: the digest of its files' digests.
fingerprint() {
    (cd "$(dirname "$1")" && find "$(basename "$1")" -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) |
        sha256sum | cut -d' ' -f1
}

installed=()   # "<fingerprint> <path>" of what this run installs

install_copy() { # <built file or bundle> <destination folder>
    local target="$2/$(basename "$1")"
    mkdir -p "$2"
    rm -rf "$target"
    cp -R "$1" "$2/"
    installed+=("$(fingerprint "$target") $target")
    echo "Installed: $target"
}

artefacts="$build/plugin/KalvexEQ_artefacts/Release"
install_copy "$artefacts/VST3/KALVEX EQ.vst3" "$HOME/.vst3"
if $with_clap; then
    install_copy "$artefacts/CLAP/KALVEX EQ.clap" "$HOME/.clap"
fi

# What an earlier run installed and this one did not: remove it, unless it has been
# replaced since by something this script did not put there.
was_installed_now() {
    local entry
    for entry in "${installed[@]}"; do
        [ "${entry#* }" = "$1" ] && return 0
    done
    return 1
}
if [ -f "$manifest" ]; then
    while IFS= read -r line; do
        print="${line%% *}"
        path="${line#* }"
        if [ -z "$path" ] || was_installed_now "$path" || [ ! -e "$path" ]; then
            continue
        fi
        if [ "$(fingerprint "$path")" = "$print" ]; then
            rm -rf "$path"
            echo "Removed: $path (installed by an earlier run of this script; this build does not make it)"
        else
            echo "Left in place: $path (installed by an earlier run of this script, changed since)"
        fi
    done < "$manifest"
fi
mkdir -p "$manifest_dir"
printf '%s\n' "${installed[@]}" > "$manifest"

clap_file="$HOME/.clap/KALVEX EQ.clap"
if $with_clap; then
    echo "Built and installed both plug-ins: KALVEX EQ.vst3 and KALVEX EQ.clap."
else
    if [ -e "$clap_file" ]; then
        echo "Note: $clap_file was not installed by this script; it is left in place but is not from this build."
    fi
    repository="${KALVEX_CLAP_REPOSITORY:-$(cache_value KALVEX_CLAP_REPOSITORY)}"
    echo
    echo "Only KALVEX EQ.vst3 was built and installed; KALVEX EQ.clap was NOT built."
    echo "Why: $(cache_value KALVEX_CLAP_STATUS)"
    echo "To add KALVEX EQ.clap, run this again where $repository can be reached:"
    echo "    ./tools/build.sh"
    echo "or give it a mirror of it (KALVEX_CLAP_REPOSITORY=<git URL> ./tools/build.sh), or a checkout of"
    echo "clap-juce-extensions with its submodules at CLAP 1.2.7:"
    echo "    KALVEX_CLAP_JUCE_EXTENSIONS_DIR=/path/to/clap-juce-extensions ./tools/build.sh"
fi
