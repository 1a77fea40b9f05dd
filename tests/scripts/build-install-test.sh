#!/usr/bin/env bash
# Runs tools/build.sh with a stand-in for cmake (which "builds" tagged files in no
# time) and checks what it installs, removes and says:
#  - with the CLAP: both plug-ins installed;
#  - a later build without it: the .clap it installed earlier is removed, and the
#    last lines say that only the VST3 was built, why, and how to add the CLAP;
#  - a .clap changed since, or never installed by the script, is left in place.
#
#   build-install-test.sh <KALVEX EQ source folder>
set -euo pipefail

source_dir="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAILED: $*" >&2; exit 1; }

mkdir -p "$tmp/bin"
cat > "$tmp/bin/cmake" <<'STUB'
#!/usr/bin/env bash
# cmake -S <src> -B <build> ... | cmake --build <build> --target <targets...> ...
set -euo pipefail
if [ "$1" = "--build" ]; then
    build="$2"; shift 2
    out="$build/plugin/KalvexEQ_artefacts/Release"
    for arg in "$@"; do
        case "$arg" in
            KalvexEQ_VST3) mkdir -p "$out/VST3/KALVEX EQ.vst3/Contents/x86_64-linux"
                           echo "vst3 $STUB_BUILD" > "$out/VST3/KALVEX EQ.vst3/Contents/x86_64-linux/KALVEX EQ.so" ;;
            KalvexEQ_CLAP) mkdir -p "$out/CLAP"; echo "clap $STUB_BUILD" > "$out/CLAP/KALVEX EQ.clap" ;;
        esac
    done
    exit 0
fi
build="$4"
rm -rf "$build"
mkdir -p "$build"
printf 'KALVEX_WITH_CLAP:INTERNAL=%s\nKALVEX_CLAP_STATUS:INTERNAL=%s\nKALVEX_CLAP_REPOSITORY:STRING=https://example.invalid/clap-juce-extensions.git\n' \
    "$STUB_WITH_CLAP" "could not clone (stand-in)" > "$build/CMakeCache.txt"
STUB
chmod +x "$tmp/bin/cmake"

# <home> <build id> <ON|OFF>: runs build.sh, keeps its output in $tmp/out.
run_build() {
    HOME="$1" STUB_BUILD="$2" STUB_WITH_CLAP="$3" PATH="$tmp/bin:$PATH" XDG_STATE_HOME= \
        KALVEX_BUILD_DIR="$tmp/build" KALVEX_CLAP_REPOSITORY= KALVEX_CLAP_JUCE_EXTENSIONS_DIR= \
        "$source_dir/tools/build.sh" > "$tmp/out" 2>&1 || { cat "$tmp/out"; fail "build.sh failed"; }
}
expect_output() { grep -qF -- "$1" "$tmp/out" || { cat "$tmp/out"; fail "build.sh did not say: $1"; }; }

home="$tmp/home"
vst3="$home/.vst3/KALVEX EQ.vst3/Contents/x86_64-linux/KALVEX EQ.so"
clap="$home/.clap/KALVEX EQ.clap"

echo "== a build with the CLAP installs both"
run_build "$home" A ON
[ "$(cat "$vst3")" = "vst3 A" ] || fail "KALVEX EQ.vst3 not installed"
[ "$(cat "$clap")" = "clap A" ] || fail "KALVEX EQ.clap not installed"
expect_output "Built and installed both plug-ins"

echo "== a later build without it removes the .clap it installed"
run_build "$home" B OFF
[ "$(cat "$vst3")" = "vst3 B" ] || fail "KALVEX EQ.vst3 not updated"
[ ! -e "$clap" ] || fail "the .clap of the earlier build was left beside the new .vst3"
expect_output "Removed: $clap"
tail -n 7 "$tmp/out" | grep -q "^Only KALVEX EQ.vst3 was built and installed; KALVEX EQ.clap was NOT built." ||
    { cat "$tmp/out"; fail "the last lines do not say that only the VST3 was built"; }
expect_output "Why: could not clone (stand-in)"
expect_output "KALVEX_CLAP_JUCE_EXTENSIONS_DIR=/path/to/clap-juce-extensions ./tools/build.sh"
expect_output "https://example.invalid/clap-juce-extensions.git can be reached"

echo "== a .clap changed since it was installed is left in place"
run_build "$home" C ON
echo "someone else's" > "$clap"
run_build "$home" D OFF
[ "$(cat "$clap")" = "someone else's" ] || fail "a changed .clap was removed"
expect_output "Left in place: $clap"

echo "== a .clap the script never installed is left in place"
other="$tmp/other-home"
mkdir -p "$other/.clap"
echo "installed by hand" > "$other/.clap/KALVEX EQ.clap"
run_build "$other" E OFF
[ "$(cat "$other/.clap/KALVEX EQ.clap")" = "installed by hand" ] || fail "a .clap installed by hand was removed"
expect_output "was not installed by this script"

echo "All checks passed"
