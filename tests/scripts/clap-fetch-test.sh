#!/usr/bin/env bash
# Configures KALVEX EQ against local git repositories made from a clap-juce-extensions
# checkout (file:// URLs, no network) and checks what the build fetches:
#  - the pinned sources, though each repository's head has moved on past them;
#  - once: a second configure uses the fetched tree even when the repositories are gone;
#  - an unreachable repository leaves the CLAP out and says why;
#  - a repository without the pinned sources is refused.
#
#   clap-fetch-test.sh <KALVEX EQ source folder> <clap-juce-extensions checkout>
#
# Exits 77 (skipped) when this build has no clap-juce-extensions checkout to work from.
set -euo pipefail

source_dir="$1"
checkout="${2:-}"

if [ -z "$checkout" ] || [ ! -f "$checkout/clap-libs/clap/include/clap/version.h" ]; then
    echo "Skipped: this build has no clap-juce-extensions checkout to make the local repositories from" \
         "(set KALVEX_CLAP_JUCE_EXTENSIONS_DIR, or let the build fetch it)"
    exit 77
fi

tmp="$(mktemp -d)"
trap 'chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT

export HOME="$tmp/home" GIT_CONFIG_NOSYSTEM=1
export GIT_AUTHOR_NAME=kalvex-test GIT_AUTHOR_EMAIL=test@localhost
export GIT_COMMITTER_NAME=kalvex-test GIT_COMMITTER_EMAIL=test@localhost
mkdir -p "$HOME"
git config --global init.defaultBranch main

fail() { echo "FAILED: $*" >&2; exit 1; }

# <work folder> <message>: commits everything in the folder.
commit_all() { git -C "$1" add -A -f && git -C "$1" commit -q -m "$2"; }

# <name> <files folder>: a repository whose first commit holds the files.
start_repo() {
    local work="$tmp/work/$1"
    mkdir -p "$work"
    (cd "$2" && tar cf - --exclude=.git .) | (cd "$work" && tar xf -)
    chmod -R u+w "$work"
    git -C "$work" init -q
}

# <name>: publishes the work repository as <mirror>/<name>.git.
publish() { git clone -q --bare "$tmp/work/$1" "$tmp/mirror/$1.git"; }

# The CLAP headers: the pinned sources tagged 1.2.7, then a later CLAP on the branch.
start_repo clap "$checkout/clap-libs/clap"
commit_all "$tmp/work/clap" "CLAP 1.2.7"
git -C "$tmp/work/clap" tag 1.2.7
sed -i 's/#define CLAP_VERSION_REVISION 7/#define CLAP_VERSION_REVISION 8/' "$tmp/work/clap/include/clap/version.h"
commit_all "$tmp/work/clap" "CLAP 1.2.8"
publish clap

# The CLAP helpers: the pinned sources, then a later commit.
start_repo clap-helpers "$checkout/clap-libs/clap-helpers"
commit_all "$tmp/work/clap-helpers" "helpers"
pinned_helpers="$(git -C "$tmp/work/clap-helpers" rev-parse HEAD)"
echo "// later" > "$tmp/work/clap-helpers/include/clap/helpers/later.hh"
commit_all "$tmp/work/clap-helpers" "later helpers"
publish clap-helpers

# The same helpers with only the later sources: must be refused.
git clone -q --bare "$tmp/work/clap-helpers" "$tmp/tampered/clap-helpers.git"
git -C "$tmp/tampered/clap-helpers.git" update-ref refs/heads/main "$(
    git -C "$tmp/tampered/clap-helpers.git" commit-tree -m "helpers, changed" "main^{tree}")"

# clap-juce-extensions: its submodules as gitlinks with upstream URLs (which the
# fetch must not use), then a later commit.
start_repo clap-juce-extensions "$checkout"
wrapper="$tmp/work/clap-juce-extensions"
rm -rf "$wrapper/clap-libs"
printf '[submodule "clap-libs/clap"]\n\tpath = clap-libs/clap\n\turl = https://github.com/free-audio/clap.git\n[submodule "clap-libs/clap-helpers"]\n\tpath = clap-libs/clap-helpers\n\turl = https://github.com/free-audio/clap-helpers.git\n' > "$wrapper/.gitmodules"
git -C "$wrapper" add -A -f
git -C "$wrapper" update-index --add --cacheinfo "160000,$(git -C "$tmp/work/clap" rev-parse HEAD),clap-libs/clap"
git -C "$wrapper" update-index --add --cacheinfo "160000,$pinned_helpers,clap-libs/clap-helpers"
git -C "$wrapper" commit -q -m "clap-juce-extensions"
pinned_wrapper="$(git -C "$wrapper" rev-parse HEAD)"
echo "// later" >> "$wrapper/src/wrapper/clap-juce-wrapper.cpp"
commit_all "$wrapper" "later wrapper"
publish clap-juce-extensions

mirror_url="file://$tmp/mirror/clap-juce-extensions.git"

# <build folder> <extra cmake arguments...>: configure only, the way build.sh does.
configure() {
    local build="$1"
    shift
    cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKALVEX_BUILD_TESTS=OFF -DKALVEX_BUILD_BENCH=OFF \
          -DKALVEX_CLAP_JUCE_EXTENSIONS_DIR= "$@" > "$build.log" 2>&1 || { cat "$build.log"; fail "configure of $build"; }
}
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

echo "== fetch from $mirror_url"
configure "$tmp/b1" -DKALVEX_CLAP_REPOSITORY="$mirror_url"
fetched="$tmp/b1/_deps/clap-juce-extensions-src"
[ "$(cache_value "$tmp/b1" KALVEX_WITH_CLAP)" = ON ] || { cat "$tmp/b1.log"; fail "the fetched CLAP is not built"; }
[ "$(git -C "$fetched" rev-parse HEAD)" = "$pinned_wrapper" ] || fail "clap-juce-extensions is not at the pinned commit"
[ "$(git -C "$fetched/clap-libs/clap-helpers" rev-parse HEAD)" = "$pinned_helpers" ] || fail "clap-helpers is not at the pinned commit"
grep -q '#define CLAP_VERSION_REVISION 7' "$fetched/clap-libs/clap/include/clap/version.h" || fail "the CLAP headers are not 1.2.7"
diff -r -x .git -x .gitmodules "$checkout" "$fetched" || fail "the fetched tree differs from the checkout it was made from"
grep -q "CLAP: building KALVEX EQ.clap with clap-juce-extensions from $fetched (CLAP 1.2.7)" "$tmp/b1.log" ||
    { cat "$tmp/b1.log"; fail "CMake does not say it builds the CLAP from the fetched tree"; }

echo "== once: configure again with the repositories gone"
mv "$tmp/mirror" "$tmp/mirror.away"
configure "$tmp/b1" -DKALVEX_CLAP_REPOSITORY="$mirror_url"
[ "$(cache_value "$tmp/b1" KALVEX_WITH_CLAP)" = ON ] || { cat "$tmp/b1.log"; fail "the second configure lost the fetched CLAP"; }
if grep -q "fetching" "$tmp/b1.log"; then cat "$tmp/b1.log"; fail "the second configure fetched again"; fi

echo "== unreachable repository"
configure "$tmp/b2" -DKALVEX_CLAP_REPOSITORY="$mirror_url"
[ "$(cache_value "$tmp/b2" KALVEX_WITH_CLAP)" = OFF ] || fail "a CLAP is built without its sources"
cache_value "$tmp/b2" KALVEX_CLAP_STATUS | grep -q "could not clone $mirror_url" ||
    fail "no reason given: $(cache_value "$tmp/b2" KALVEX_CLAP_STATUS)"
[ ! -e "$tmp/b2/_deps/clap-juce-extensions-src" ] || fail "a failed fetch left a tree behind"
configure "$tmp/b2" -DKALVEX_CLAP_REPOSITORY="$mirror_url"
if grep -q "fetching" "$tmp/b2.log"; then cat "$tmp/b2.log"; fail "a later configure of the same build folder tried the failed fetch again"; fi
cache_value "$tmp/b2" KALVEX_CLAP_STATUS | grep -q "could not clone $mirror_url.*an earlier try" ||
    fail "the later configure gives no reason: $(cache_value "$tmp/b2" KALVEX_CLAP_STATUS)"
mv "$tmp/mirror.away" "$tmp/mirror"

echo "== repository without the pinned sources"
configure "$tmp/b3" -DKALVEX_CLAP_REPOSITORY="$mirror_url" \
          -DKALVEX_CLAP_HELPERS_REPOSITORY="file://$tmp/tampered/clap-helpers.git"
[ "$(cache_value "$tmp/b3" KALVEX_WITH_CLAP)" = OFF ] || fail "sources other than the pinned ones were built"
cache_value "$tmp/b3" KALVEX_CLAP_STATUS | grep -q "has no commit with the sources KALVEX EQ is built with" ||
    fail "no reason given: $(cache_value "$tmp/b3" KALVEX_CLAP_STATUS)"
[ ! -e "$tmp/b3/_deps/clap-juce-extensions-src" ] || fail "a refused fetch left a tree behind"

echo "All checks passed"
