#!/usr/bin/env bash
# Checks the build's fetch of clap-juce-extensions (cmake/KalvexClapFetch.cmake) on
# small git repositories this test makes itself: the layout of the real ones with
# files of its own, never their sources (file:// URLs and a closed port on
# 127.0.0.1; no network):
#  - nothing to fetch from: the configure leaves the CLAP out and says why, keeps no
#    tree, does not try the same fetch again in that build folder (and says so) until
#    its marker is removed, and tries another repository at once;
#  - a repository without the pinned sources is refused, and one without the ref;
#  - the search for the pinned sources, run on its own with pins of these
#    repositories: the newest commit that holds them, from the ref back (though the
#    head has moved on past them), or on another branch; none when one file differs.
#
#   clap-fetch-test.sh <KALVEX EQ source folder>
set -euo pipefail

source_dir="$1"

command -v git >/dev/null 2>&1 || { echo "Skipped: git is not installed (tools/deps.sh installs it)"; exit 77; }

tmp="$(mktemp -d)"
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT

export HOME="$tmp/home" GIT_CONFIG_NOSYSTEM=1
export GIT_AUTHOR_NAME=kalvex-test GIT_AUTHOR_EMAIL=test@localhost
export GIT_COMMITTER_NAME=kalvex-test GIT_COMMITTER_EMAIL=test@localhost
mkdir -p "$HOME"
git config --global init.defaultBranch main

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# <work folder> <message>: commits everything in the folder.
commit_all() { git -C "$1" add -A -f && git -C "$1" commit -q -m "$2"; }

# <folder> <file>...: writes each file with a line that names it (no real sources).
stand_in_files() {
    local dir="$1" f
    shift
    for f in "$@"; do
        mkdir -p "$dir/$(dirname "$f")"
        echo "# stand-in for $f, made by clap-fetch-test.sh" > "$dir/$f"
    done
}

# The three repositories with the layout the build expects, each with a few commits,
# published bare in $tmp/mirror (as <name>.git side by side, as a mirror holds them).
make_repo() { # <name> <files...>
    local work="$tmp/work/$1"
    mkdir -p "$work"
    git -C "$work" init -q
    stand_in_files "$work" "${@:2}"
    commit_all "$work" "first"
    echo "# later" >> "$work/$2"
    commit_all "$work" "later"
    git clone -q --bare "$work" "$tmp/mirror/$1.git"
}
make_repo clap-juce-extensions CMakeLists.txt cmake/ClapTargetHelpers.cmake \
    include/clap-juce-extensions/clap-juce-extensions.h src/wrapper/clap-juce-wrapper.cpp
make_repo clap CMakeLists.txt include/clap/version.h include/clap/clap.h
make_repo clap-helpers CMakeLists.txt cmake/base_sdks.cmake include/clap/helpers/plugin.hh

# <build folder> <extra cmake arguments...>: configure only, the way build.sh does.
configure() {
    local build="$1"
    shift
    cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVEX_BUILD_TESTS=OFF -DKALVEX_BUILD_BENCH=OFF \
          -DKALVEX_CLAP_JUCE_EXTENSIONS_DIR= "$@" > "$build.log" 2>&1 || { cat "$build.log"; fail "configure of $build"; return 1; }
}
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

# <build folder> <what the reason must say (regex)>: the CLAP was left out, with it.
expect_left_out() {
    local build="$1" reason="$2" status
    status="$(cache_value "$build" KALVEX_CLAP_STATUS)"
    [ "$(cache_value "$build" KALVEX_WITH_CLAP)" = OFF ] || fail "$build: a CLAP is built without its sources"
    grep -q -E -- "$reason" <<<"$status" || fail "$build: the reason is not /$reason/ but: $status"
    grep -q -F -- "CLAP: skipped, only the VST3 is built: $status" "$build.log" ||
        fail "$build: the configure does not say that the CLAP is left out and why: $(grep CLAP "$build.log")"
    for left in _deps/clap-juce-extensions-src _deps/clap-juce-extensions-src.part _deps/clap-juce-extensions.stamp; do
        [ ! -e "$build/$left" ] || fail "$build: the failed fetch left $left behind"
    done
}

# A port on 127.0.0.1 where nothing listens: a repository that cannot be reached.
closed_port=""
for port in 9 19 39 49 69; do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then closed_port=$port; break; fi
done

echo "== nothing to fetch from"
unreachable=("file://$tmp/nowhere/clap-juce-extensions.git")
[ -z "$closed_port" ] || unreachable+=("http://127.0.0.1:$closed_port/clap-juce-extensions.git")
n=0
for url in "${unreachable[@]}"; do
    n=$((n + 1))
    b="$tmp/unreachable$n"
    configure "$b" -DKALVEX_CLAP_REPOSITORY="$url" || continue
    expect_left_out "$b" "^could not clone $url \(.+\)"
    [ -f "$b/_deps/clap-juce-extensions.failed" ] || fail "$url: no marker of the failed fetch"

    # The same fetch is not tried again in this build folder, and the reason says so.
    configure "$b" -DKALVEX_CLAP_REPOSITORY="$url" || continue
    if grep -q "CLAP: fetching" "$b.log"; then fail "$url: a later configure of the same build folder fetched again"; fi
    expect_left_out "$b" "^could not clone $url .*\(an earlier try in this build folder; remove $b/_deps/clap-juce-extensions.failed to try again\)$"

    # Without the marker (build.sh removes it on each run) it is tried again.
    rm "$b/_deps/clap-juce-extensions.failed"
    configure "$b" -DKALVEX_CLAP_REPOSITORY="$url" || continue
    grep -q "CLAP: fetching clap-juce-extensions from $url" "$b.log" || fail "$url: not tried again without the marker"
done
# Another repository in a build folder where a fetch failed is tried at once.
configure "$tmp/unreachable1" -DKALVEX_CLAP_REPOSITORY="file://$tmp/elsewhere/clap-juce-extensions.git" &&
    { grep -q "CLAP: fetching clap-juce-extensions from file://$tmp/elsewhere/" "$tmp/unreachable1.log" ||
          fail "another repository was not tried because an earlier fetch failed"; }

echo "== a repository without the pinned sources"
url="file://$tmp/mirror/clap-juce-extensions.git"
if configure "$tmp/refused" -DKALVEX_CLAP_REPOSITORY="$url"; then
    expect_left_out "$tmp/refused" "^$url \(from HEAD back\) has no commit with the sources KALVEX EQ is built with$"
fi
if configure "$tmp/noref" -DKALVEX_CLAP_REPOSITORY="$url" -DKALVEX_CLAP_REF=no-such-branch; then
    expect_left_out "$tmp/noref" "^$url has no no-such-branch$"
fi

echo "== the search for the pinned sources"
# <repository work folder> <commit> <paths...>: the pins of those paths at that commit.
pins_of() {
    local repo="$1" commit="$2" p pins=()
    shift 2
    for p in "$@"; do pins+=("$p $(git -C "$repo" rev-parse "$commit:$p")"); done
    (IFS=';'; echo "${pins[*]}")
}
w="$tmp/work/clap-helpers"
paths=(CMakeLists.txt cmake include)
first="$(git -C "$w" rev-parse HEAD~1)"
pinned="$(pins_of "$w" "$first" "${paths[@]}")"
# After "later" (which changed a pinned file): a commit that puts it back as it was,
# then one that changes it again.
git -C "$w" revert --no-edit HEAD >/dev/null
back="$(git -C "$w" rev-parse HEAD)"
echo "# again" >> "$w/CMakeLists.txt"
commit_all "$w" "again"
# A branch of its own whose sources are on no other branch.
git -C "$w" checkout -q -b side "$first"
echo "# side" >> "$w/include/clap/helpers/plugin.hh"
commit_all "$w" "side"
side="$(git -C "$w" rev-parse HEAD)"
side_pins="$(pins_of "$w" "$side" "${paths[@]}")"
git -C "$w" checkout -q main
git clone -q --bare "$w" "$tmp/search.git"

cat > "$tmp/search.cmake" <<'CMAKE'
# -DMODULE=<KalvexClapFetch.cmake> -DURL= -DREF= -DDEST= -DPINS=<"path id;..."> -DGIT_EXECUTABLE=
cmake_minimum_required(VERSION 3.22)
include("${MODULE}")
_kalvex_fetch_pinned(error "${URL}" "${REF}" "${DEST}" "${PINS}")
if(error)
    message("refused: ${error}")
else()
    message("fetched")
endif()
CMAKE
search() { # <destination> <ref> <pins> -> prints "fetched <commit>" or "refused: <reason>"
    local out
    out="$(cmake "-DMODULE=$source_dir/cmake/KalvexClapFetch.cmake" "-DURL=file://$tmp/search.git" "-DREF=$2" \
                 "-DDEST=$1" "-DPINS=$3" "-DGIT_EXECUTABLE=$(command -v git)" -P "$tmp/search.cmake" 2>&1)"
    if [ "$out" = fetched ]; then echo "fetched $(git -C "$1" rev-parse HEAD)"; else echo "$out"; fi
}
n=0
expect_search() { # <what> <ref> <pins> <expected output>
    local got
    n=$((n + 1))
    got="$(search "$tmp/search$n" "$2" "$3")"
    [ "$got" = "$4" ] || fail "search, $1: expected \"$4\", got \"$got\""
}
expect_search "the newest commit with the pins, from the head back" main "$pinned" "fetched $back"
expect_search "from a ref before it" "$first" "$pinned" "fetched $first"
expect_search "pins found on another branch only" main "$side_pins" "fetched $side"
changed="CMakeLists.txt 0123456789012345678901234567890123456789;$(pins_of "$w" "$first" cmake include)"
expect_search "one pinned file differs" main "$changed" \
    "refused: file://$tmp/search.git (from main back) has no commit with the sources KALVEX EQ is built with"
expect_search "no such ref" no-such-branch "$pinned" "refused: file://$tmp/search.git has no no-such-branch"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "All checks passed"
