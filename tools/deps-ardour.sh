#!/usr/bin/env bash
# Installs Debian's "ardour" for the test in a real DAW (tests/ardour), only when it
# is missing. Never fails the caller: without Ardour that test is skipped.
set -uo pipefail

if command -v ardour7-lua >/dev/null 2>&1 && [ -x /usr/lib/ardour7/ardour-vst3-scanner ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ardour (for the test in Ardour)"
if ! { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
       "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ardour; }; then
    echo "Could not install ardour: the test in Ardour will be skipped." >&2
fi

exit 0
