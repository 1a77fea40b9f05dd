#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing,
# with one `apt-get update` (none when nothing is missing).
#
#   deps.sh               the build's packages (fails when they cannot be installed)
#   deps.sh --with-ardour also Debian's "ardour" for the tests in a real DAW
#                         (tests/ardour, and openbox, xdotool, x11-utils, ImageMagick, gdb and
#                         xclip for the ones that drive Ardour's GUI); never fails over
#                         them: without them those tests are skipped
#   deps.sh --list [--with-ardour]
#                         prints those packages, one a line, and installs nothing
set -euo pipefail

with_ardour=false
list=false
for arg in "$@"; do
    case "$arg" in
        --with-ardour) with_ardour=true ;;
        --list) list=true ;;
        *) echo "usage: $0 [--list] [--with-ardour]" >&2; exit 2 ;;
    esac
done

packages=(
    build-essential cmake pkg-config ccache git
    juce-modules-source
    libcurl4-gnutls-dev libfontconfig-dev libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxtst-dev libasound2-dev libgl-dev
    libgtest-dev libbenchmark-dev
    xvfb xauth
    # tools/fuzz.sh: clang with its sanitizer and libFuzzer runtimes, and the symbolizer
    clang-14 libclang-rt-14-dev libfuzzer-14-dev llvm-14
)
ardour_packages=(ardour openbox xdotool x11-utils imagemagick gdb xclip)

if $list; then
    printf '%s\n' "${packages[@]}"
    if $with_ardour; then printf '%s\n' "${ardour_packages[@]}"; fi
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

ardour_missing=()
if $with_ardour; then
    if ! { command -v ardour7-lua >/dev/null 2>&1 && [ -x /usr/lib/ardour7/ardour-vst3-scanner ]; }; then
        ardour_missing+=(ardour)
    fi
    for p in "${ardour_packages[@]:1}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            ardour_missing+=("$p")
        fi
    done
fi

need_ardour=false
if [ ${#ardour_missing[@]} -gt 0 ]; then
    need_ardour=true
fi

if [ ${#missing[@]} -eq 0 ] && ! $need_ardour; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
apt() { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt update -q
    apt install -y -q --no-install-recommends "${missing[@]}"
elif ! apt update -q; then
    echo "Could not update the package lists: the tests in Ardour will be skipped." >&2
    exit 0
fi

if $need_ardour; then
    echo "Installing: ${ardour_missing[*]} (for the tests in Ardour)"
    if ! apt install -y -q --no-install-recommends "${ardour_missing[@]}"; then
        echo "Could not install ${ardour_missing[*]}: the tests in Ardour will be skipped." >&2
    fi
fi
