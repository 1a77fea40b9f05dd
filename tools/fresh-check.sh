#!/usr/bin/env bash
# Tries the README's two commands the way a new user would: on a throw-away Debian 12
# made with debootstrap from the Debian archive, in a clone of this repository, with
# nothing installed beforehand but a fresh system's packages and sudo.
#
#   sudo tools/fresh-check.sh                 as the user "kalvex", a member of "sudo"
#   sudo tools/fresh-check.sh --as-root       as root (deps.sh then needs no sudo)
#
# Options: --keep (keep the root folder afterwards, it is printed), --commit <rev>
# (what to clone; default HEAD of this worktree: uncommitted changes are not tried),
# --dir <folder> (where to make the root; default a new folder in /var/tmp).
# KALVEX_FRESH_MIRROR picks the Debian mirror (default: the first one in this
# machine's apt sources that serves bookworm). KALVEX_JOBS, when set, is passed on to
# the two commands (they use every core without it).
#
# It needs root on this machine (debootstrap, mounts, chroot) and about 4 GB in the
# root folder; it takes a quarter of an hour with KALVEX_JOBS=6 on 15 cores (most of
# it compiling), longer on fewer. Not part of CI.
#
# The root gets what a booted machine has and a chroot lacks: /proc, /sys, a /dev of
# its own (the usual device nodes, pseudo-terminals, /dev/shm), /run and /tmp, a
# machine id, the host name, name resolution, and the locale a Debian installer sets
# (en_US.UTF-8). They are unmounted when the script ends, however it ends. Services
# that packages would start are not started (policy-rc.d), as is usual in a chroot.
# The user's sudo asks for no password (the check runs without a terminal).
set -euo pipefail

# All of it in one block, read whole before it runs: a change to this file while it
# runs (an edit, a checkout) does not change what runs.
{

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
as_root=false
keep=false
commit=HEAD
dir=""
while [ $# -gt 0 ]; do
    case "$1" in
        --as-root) as_root=true ;;
        --keep) keep=true ;;
        --commit) commit="$2"; shift ;;
        --dir) dir="$2"; shift ;;
        *) echo "usage: $0 [--as-root] [--keep] [--commit <rev>] [--dir <folder>]" >&2; exit 2 ;;
    esac
    shift
done

[ "$(id -u)" -eq 0 ] || { echo "fresh-check.sh needs root on this machine (debootstrap, mount, chroot): sudo $0 $*" >&2; exit 2; }

user=kalvex
if $as_root; then
    home=/root
    who=root
else
    home=/home/$user
    who=$user
fi
sha="$(git -C "$here" rev-parse --verify "$commit^{commit}")"
branch="$(git -C "$here" rev-parse --abbrev-ref HEAD)"
[ "$branch" != HEAD ] || branch=fresh-check

step_start=0
timings=()
step() { # <name>: starts a step (and ends the one before)
    end_step
    step_name="$1"
    step_start=$(date +%s)
    echo
    echo "=== $step_name ($(date +%H:%M:%S))"
}
end_step() {
    if [ "$step_start" -ne 0 ]; then
        local s=$(( $(date +%s) - step_start ))
        timings+=("$(printf '%-44s %3dm %02ds' "$step_name" $((s / 60)) $((s % 60)))")
        step_start=0
    fi
}

# --- the root folder, and its cleanup whatever happens ---------------------------------
if [ -z "$dir" ]; then
    root="$(mktemp -d /var/tmp/kalvex-fresh.XXXXXX)"
else
    mkdir -p "$dir"
    root="$(cd "$dir" && pwd)"
    [ -z "$(ls -A "$root")" ] || { echo "$root is not empty" >&2; exit 2; }
fi
chmod 755 "$root"   # mktemp made it private: the user could not even reach its own home
mounted=()   # mount points in the order they were mounted
log="$root.log"

mounts_below_root() { awk -v r="$root/" 'index($2 "/", r) == 1 { print $2 }' /proc/self/mounts; }

# The long steps run in the background while the script waits for them, so that a
# signal is handled at once (bash runs traps only between foreground commands).
child=""
run_waiting() { # <command...>
    "$@" &
    child=$!
    local s=0
    wait "$child" || s=$?
    child=""
    return $s
}
children_of() { # <pid>: the ids of its children
    local f st ppid
    for f in /proc/[0-9]*/stat; do
        { st="$(< "$f")"; } 2>/dev/null || continue
        read -r _ ppid _ <<<"${st##*) }"
        if [ "$ppid" = "$1" ]; then f="${f#/proc/}"; echo "${f%/stat}"; fi
    done
}
tree_of() { # <pid>: it and its descendants, children first
    local c
    for c in $(children_of "$1"); do tree_of "$c"; done
    echo "$1"
}

cleanup() {
    local status=$?
    set +e
    end_step
    # The step still running when a signal came (this script's own child and what it
    # started), then processes still running inside the root (a test left behind):
    # only those whose root is this folder.
    local pid pids=()
    if [ -n "$child" ]; then
        pids=($(tree_of "$child"))
        kill "${pids[@]}" 2>/dev/null
        pids=()
    fi
    for pid in /proc/[0-9]*; do
        [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && pids+=("${pid#/proc/}")
    done
    if [ ${#pids[@]} -gt 0 ]; then
        echo "Ending processes left in the root: ${pids[*]}"
        kill "${pids[@]}" 2>/dev/null; sleep 2; kill -9 "${pids[@]}" 2>/dev/null
    fi
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}"
    done
    if [ -n "$(mounts_below_root)" ]; then
        echo "Still mounted below $root (left in place):" >&2
        mounts_below_root >&2
    elif $keep; then
        echo "Root kept: $root"
    else
        rm -rf --one-file-system "$root"
    fi
    if [ ${#timings[@]} -gt 0 ]; then
        echo
        echo "Times ($who, commit ${sha:0:12}):"
        printf '  %s\n' "${timings[@]}"
    fi
    if [ -f "$log" ]; then
        echo "Log of the two commands: $log"
    fi
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

mount_on() { # <what> <mount point below the root> <mount arguments...>
    local target="$root$2" what="$1"
    shift 2
    [ -e "$target" ] || mkdir -p "$target"
    mount "$@" "$what" "$target"
    mounted+=("$target")
}

# --- the Debian archive -----------------------------------------------------------------
apt_sources() { local f; for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ ! -f "$f" ] || { cat "$f"; echo; }; done; }
mirror="${KALVEX_FRESH_MIRROR:-}"
if [ -z "$mirror" ]; then
    # One-line ("deb URL bookworm main") and deb822 ("URIs:" / "Suites:") sources.
    mirror="$(apt_sources |
        awk '/^deb /  && $3 == "bookworm" { print $2; exit }
             /^URIs:/ { uri = $2 }
             /^Suites:/ && uri != "" { for (i = 2; i <= NF; i++) if ($i == "bookworm") { print uri; exit } }
             /^$/     { uri = "" }')"
fi
mirror="${mirror:-http://deb.debian.org/debian}"
security="$(apt_sources |
    awk '/^deb / && $3 == "bookworm-security" { print $2; exit }
         /^URIs:/ { uri = $2 }
         /^Suites:/ && uri != "" { for (i = 2; i <= NF; i++) if ($i == "bookworm-security") { print uri; exit } }
         /^$/ { uri = "" }')"

echo "Fresh Debian 12 in $root, from $mirror; the README's commands as $who on commit ${sha:0:12} ($branch)"

step "debootstrap bookworm"
if ! command -v debootstrap >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap
fi
run_waiting debootstrap --include=sudo,locales bookworm "$root" "$mirror" > "$root.debootstrap.log" 2>&1 ||
    { tail -30 "$root.debootstrap.log"; echo "debootstrap failed (log: $root.debootstrap.log)" >&2; exit 1; }
rm -f "$root.debootstrap.log"

step "what a booted machine has"
mount_on proc /proc -t proc
mount_on sysfs /sys -t sysfs -o ro,nosuid,nodev,noexec
# A /dev of its own: the usual nodes bound from this machine, pseudo-terminals in a
# new instance, shared memory.
mount_on tmpfs /dev -t tmpfs -o mode=755,nosuid
for node in null zero full random urandom tty; do
    touch "$root/dev/$node"
    mount_on "/dev/$node" "/dev/$node" --bind
done
mount_on devpts /dev/pts -t devpts -o newinstance,ptmxmode=0666,mode=620,gid=5
ln -s pts/ptmx "$root/dev/ptmx"
mount_on tmpfs /dev/shm -t tmpfs -o mode=1777,nosuid,nodev
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mount_on tmpfs /run -t tmpfs -o mode=755,nosuid,nodev
mkdir -p "$root/run/lock" "$root/run/user"
chmod 1777 "$root/run/lock"
mount_on tmpfs /tmp -t tmpfs -o mode=1777,nosuid,nodev

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"; }

{
    echo "deb $mirror bookworm main"
    echo "deb $mirror bookworm-updates main"
    [ -z "$security" ] || echo "deb $security bookworm-security main"
} > "$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
hostname > "$root/etc/hostname"
printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' "$(hostname)" > "$root/etc/hosts"
[ -s "$root/etc/machine-id" ] || { rm -f "$root/etc/machine-id"; in_root systemd-machine-id-setup >/dev/null 2>&1 ||
    tr -d '-' < /proc/sys/kernel/random/uuid > "$root/etc/machine-id"; }
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
sed -i 's/^# *\(en_US.UTF-8 UTF-8\)/\1/' "$root/etc/locale.gen"
in_root locale-gen >/dev/null
echo 'LANG=en_US.UTF-8' > "$root/etc/default/locale"
if ! $as_root; then
    in_root useradd --create-home --shell /bin/bash --groups sudo "$user"
    echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" > "$root/etc/sudoers.d/$user"
    chmod 440 "$root/etc/sudoers.d/$user"
fi

step "clone the repository"
clone="$home/kalvex-eq"
git clone -q --no-checkout --no-hardlinks "$here" "$root$clone"
git -C "$root$clone" checkout -q -B "$branch" "$sha"
in_root chown -R "$who:" "$clone"

# The README's commands, in a login shell of the user, with nothing of this
# machine's environment but the jobs setting.
as_user() { # <command>: its output in the log and, indented, here
    chroot "$root" /usr/bin/env -i TERM=dumb /bin/su - "$who" -c "$1" < /dev/null 2>&1 |
        tee -a "$log" | sed -u 's/^/    /'
    return "${PIPESTATUS[0]}"
}
run_command() { # <command>
    local jobs=""
    [ -z "${KALVEX_JOBS:-}" ] || jobs="KALVEX_JOBS=$KALVEX_JOBS "
    { echo; echo "\$ $1"; } >> "$log"
    run_waiting as_user "cd '$clone' && $jobs$1"
}

: > "$log"
status=0
step "./tools/build.sh"
run_command ./tools/build.sh || status=$?
if [ $status -eq 0 ]; then
    step "./tools/test.sh"
    run_command ./tools/test.sh || status=$?
fi
end_step

echo
if [ $status -eq 0 ]; then
    echo "PASSED: both commands passed on a fresh Debian 12 as $who."
else
    echo "FAILED: $step_name exited with $status (as $who)."
fi
echo "Test summary:"
awk '/^Only KALVEX EQ.vst3 was built|^Built and installed both|^Why: / { print; next }
     /tests passed, .* tests failed out of/ || /^Total Test time/ { print; next }
     /^The following tests (FAILED|did not run):/ { list = 1; print; next }
     /^[0-9]+ tests? (was|were) skipped:/ { list = 1; print; next }
     list && /^[ \t]/ { print; next }
     { list = 0 }' "$log" | sed 's/^/    /'
exit $status
}
