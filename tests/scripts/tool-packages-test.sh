#!/usr/bin/env bash
# Checks that every external program the build and the tests call comes from a
# package that the README's install step installs (tools/deps.sh), so that a new
# tool without its package fails here at once, not on a fresh machine:
#  - the programs are found in the sources themselves (tests/scripts/called-programs.pl
#    reads the shell scripts, the CMake files and the C++ sources), with the few below
#    that cannot be found that way;
#  - each is looked up on this machine (dpkg -S) and its package must be one that
#    deps.sh installs or one of their dependencies, or one every Debian system has
#    (Essential, or of priority "required");
#  - what the build command runs must come from the build's packages (deps.sh);
#    what the tests run may also come from the test packages (deps.sh --with-ardour).
#
#   tool-packages-test.sh <KALVEX EQ source folder> [<deps.sh to check>]
#
# Exits 77 (skipped) off Debian, or when deps.sh's packages are not all installed
# here (they are after ./tools/test.sh, which runs deps.sh --with-ardour first).
set -euo pipefail

src="$(cd "$1" && pwd)"
deps="${2:-$src/tools/deps.sh}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

command -v dpkg-query >/dev/null 2>&1 || { echo "Skipped: not a Debian system (no dpkg-query)"; exit 77; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Programs that cannot be found in the sources: "<program> <build|test> <why>".
extra_programs=(
    "c++ build CMake's C++ compiler"
    "cc build CMake's C compiler"
    "make build the build tool of CMake's default generator"
    "ardour7-lua test tests/ardour looks it up on PATH"
)
# Programs no package of deps.sh has to install: "<program> <why>".
exempt_programs=(
    "sudo deps.sh runs apt-get through it only when not run as root; a user who may install packages has it"
    "xdg-open the plug-in's opener of links and files on a user's desktop; the tests put a stand-in first on PATH"
    "debootstrap tools/fresh-check.sh installs it on the machine it runs on"
)

# The files, by who runs them: the build command (its script and the CMake files of
# what it builds), or the tests and the other scripts (deps.sh among them: it is the
# install step of both).
cd "$src"
listed() { # <folders...> <find tests...>: the files below them, but build folders
    local dirs=()
    while [ $# -gt 0 ] && [[ "$1" != -* && "$1" != "(" ]]; do dirs+=("$1"); shift; done
    find "${dirs[@]}" \( -path ./build -o -path './build-*' -o -path './*/build' -o -name .git -o -name node_modules \) -prune \
         -o -type f \( "$@" \) -print | sed 's|^\./||' | LC_ALL=C sort
}
build_files=(tools/build.sh)
mapfile -t -O 1 build_files < <(listed . \( -name CMakeLists.txt -o -name '*.cmake' \) | grep -v -E '^(tests|bench|tools)/')
mapfile -t test_files < <(
    { listed tools tests -name '*.sh'; echo .ci/run; listed tests bench tools -name CMakeLists.txt
      listed core online ui plugin tests bench tools -name '*.cpp' -o -name '*.h'; } | grep -v -x -F tools/build.sh)

{ compgen -b; compgen -k; } > "$tmp/builtins"
perl "$here/called-programs.pl" "$tmp/builtins" "${build_files[@]}" | sed 's/^/build\t/' > "$tmp/calls"
perl "$here/called-programs.pl" "$tmp/builtins" "${test_files[@]}" | sed 's/^/test\t/' >> "$tmp/calls"
for e in "${extra_programs[@]}"; do
    read -r program group why <<<"$e"
    printf '%s\t%s\t(%s)\n' "$group" "$program" "$why" >> "$tmp/calls"
done
[ "$(wc -l < "$tmp/calls")" -gt 20 ] || { cat "$tmp/calls"; echo "FAILED: too few programs found: the reader of the sources is broken" >&2; exit 1; }

# The packages deps.sh installs, for the build and for the tests.
"$deps" --list > "$tmp/build-packages"
"$deps" --list --with-ardour > "$tmp/test-packages"
missing=()
while read -r p; do
    dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii' || missing+=("$p")
done < "$tmp/test-packages"
if [ ${#missing[@]} -gt 0 ]; then
    echo "Skipped: not every package of tools/deps.sh --with-ardour is installed here (${missing[*]});" \
         "the check needs them installed (./tools/test.sh installs them first)"
    exit 77
fi

# Where each program is: by its absolute path, or on the system's PATH (not
# /usr/local, where no package installs).
declare -A path_of
while IFS=$'\t' read -r _ program _; do
    [ -z "${path_of[$program]+set}" ] || continue
    if [[ "$program" == /* ]]; then
        [ -e "$program" ] && path_of[$program]="$program" || path_of[$program]=""
    else
        path_of[$program]="$(PATH=/usr/sbin:/usr/bin:/sbin:/bin command -v "$program" 2>/dev/null || true)"
        [[ "${path_of[$program]}" == /* ]] || path_of[$program]=""
    fi
done < "$tmp/calls"

# The owner of each path, following symbolic links (alternatives) and the merged /usr.
: > "$tmp/paths"
for program in "${!path_of[@]}"; do
    p="${path_of[$program]}"
    [ -n "$p" ] || continue
    for q in "$p" "$(readlink -f "$p")"; do
        printf '%s\t%s\n' "$program" "$q"
        case "$q" in
            /usr/bin/* | /usr/sbin/*) printf '%s\t%s\n' "$program" "${q#/usr}" ;;
            /bin/* | /sbin/*) printf '%s\t%s\n' "$program" "/usr$q" ;;
        esac
    done
done >> "$tmp/paths"
cut -f2 "$tmp/paths" | LC_ALL=C sort -u | xargs -r -d '\n' dpkg -S 2>/dev/null | grep -v '^diversion ' > "$tmp/owners" || true

dpkg-query -W -f='${Package}\t${db:Status-Abbrev}\t${Essential}\t${Priority}\t${Provides}\t${Pre-Depends}, ${Depends}\n' \
    > "$tmp/installed"

for e in "${exempt_programs[@]}"; do echo "$e"; done > "$tmp/exempt"

perl - "$tmp" <<'PERL'
use strict;
use warnings;
my $tmp = shift;
sub lines { open my $f, '<', "$tmp/$_[0]" or die "$_[0]: $!"; chomp(my @l = <$f>); return @l }

# Installed packages: what each provides and depends on; those every system has.
my (%installed, %provider, %depends, %everywhere);
for (lines('installed')) {
    my ($pkg, $status, $essential, $priority, $provides, $deps) = split /\t/;
    next unless $status =~ /^ii/;
    $installed{$pkg} = 1;
    $everywhere{$pkg} = 1 if $essential eq 'yes' || $priority eq 'required';
    for (split /\s*,\s*/, $provides) { s/\s*\(.*//; push @{ $provider{$_} }, $pkg if length }
    $depends{$pkg} = $deps;
}
sub resolve {   # a package name or a virtual one -> installed packages
    my $name = shift;
    $name =~ s/:\w+$//;
    return $name if $installed{$name};
    return @{ $provider{$name} || [] };
}
sub closure {   # the packages and, recursively, what they depend on (installed alternative)
    my %in;
    my @todo = map { resolve($_) } @_;
    while (defined(my $p = shift @todo)) {
        next if $in{$p}++;
        for my $group (split /\s*,\s*/, $depends{$p} // '') {
            for my $alt (split /\s*\|\s*/, $group) {
                $alt =~ s/\s*[\(\[].*//;
                next unless length $alt;
                my @r = resolve($alt);
                if (@r) { push @todo, @r; last }
            }
        }
    }
    return \%in;
}
my @build_list = lines('build-packages');
my @test_list = lines('test-packages');
my $build_set = closure(@build_list);
my $test_set = closure(@test_list);

my %owner;
for (lines('owners')) {
    my ($pkgs, $path) = /^(.*?): (\/.*)$/ or next;
    $owner{$path} = [map { s/:\w+$//r } split /,\s*/, $pkgs];
}
my %paths;
for (lines('paths')) {
    my ($program, $path) = split /\t/;
    push @{ $paths{$program} }, $path;
}
my %exempt = map { /^(\S+) (.*)$/ ? ($1 => $2) : () } lines('exempt');

my (%where, %group);
for (lines('calls')) {
    my ($group, $program, $where) = split /\t/;
    push @{ $where{$program} }, $where unless grep { $_ eq $where } @{ $where{$program} || [] };
    $group{$program} = 'build' if $group eq 'build';
    $group{$program} //= 'test';
}

my @failures;
printf "%-40s %-28s %s\n", 'program', 'package', 'called in (first of them)';
for my $program (sort keys %where) {
    my @at = @{ $where{$program} };
    my $at = $at[0] . (@at > 1 ? sprintf(" (+%d)", @at - 1) : '');
    if (exists $exempt{$program}) { printf "%-40s %-28s %s\n", $program, '(exempt)', "$at: $exempt{$program}"; next }
    my @pkgs;
    for my $path (@{ $paths{$program} || [] }) { if ($owner{$path}) { @pkgs = @{ $owner{$path} }; last } }
    my $build = $group{$program} eq 'build';
    if (!@{ $paths{$program} || [] }) {
        push @failures, "$program (called in " . join(', ', @at) . ") is not installed here, and no package of tools/deps.sh"
            . ($build ? '' : ' --with-ardour') . " installs it: add the package that provides $program to tools/deps.sh";
        printf "%-40s %-28s %s\n", $program, '(not installed)', $at;
        next;
    }
    if (!@pkgs) {
        push @failures, "$program (called in " . join(', ', @at) . ") is $paths{$program}[0], which no Debian package"
            . " installed here provides: add the package that provides $program to tools/deps.sh";
        printf "%-40s %-28s %s\n", $program, '(no package)', $at;
        next;
    }
    my $ok = grep { $everywhere{$_} || $build_set->{$_} || (!$build && $test_set->{$_}) } @pkgs;
    printf "%-40s %-28s %s\n", $program, join(',', @pkgs), $at;
    next if $ok;
    my $in_tests = grep { $test_set->{$_} } @pkgs;
    push @failures, "$program (called in " . join(', ', @at) . ") comes from the package " . join(' or ', @pkgs)
        . ($build && $in_tests
           ? ", which tools/deps.sh installs only with --with-ardour, but the build command needs it: add it to deps.sh's build packages"
           : ", which tools/deps.sh does not install: add " . $pkgs[0] . " to "
             . ($build ? "deps.sh's build packages" : "deps.sh (the build packages, or the ones --with-ardour adds for the tests)"));
}
if (@failures) {
    print STDERR "\nFAILED: programs without their package in tools/deps.sh:\n";
    print STDERR "  $_\n" for @failures;
    exit 1;
}
printf "\nEvery one of the %d programs comes from a package that tools/deps.sh installs or every Debian system has.\n",
    scalar keys %where;
PERL
