#!/usr/bin/env bash
# KALVEX EQ's editor opened and closed again and again in Ardour 7's real GUI.
#
#   tools/ardour-gui/editor-cycles.sh [KALVEX EQ.vst3 bundle, or a build folder]
#                                                   (default: build/test)
#
# A session with one stereo track with KALVEX EQ (VST3), opened in Ardour's GUI on
# its dummy backend (see harness.sh). The plug-in's window is opened from the mixer
# strip (a double click on the plug-in) and closed again, $KALVEX_CYCLES times
# (default 30) with the window manager's close button and as often with the strip
# toggle (a second double click), in a quick rhythm with the focus moving between
# Ardour's windows. GTK ends Ardour on any X error, the plug-in's included: Ardour
# must still run after every cycle, and its output must hold no X error.
#
# Exit status: 0 passed, 1 failed, 77 skipped (see harness.sh).
# KALVEX_GUI_CHECK_KEEP=1 keeps the work folder; KALVEX_GUI_GDB=1 has gdb print a
# backtrace of every X error in Ardour's process. Runs in about a minute and a half.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

cycles=${KALVEX_CYCLES:-30}

gui_begin "${1:-}"
gui_make_session One
gui_start_display
gui_start_ardour

# KALVEX_GUI_GDB=1: gdb attached to Ardour prints a backtrace of every X error
# raised in Ardour's process (any display), into $work/gdb.log.
if [ -n "${KALVEX_GUI_GDB:-}" ]; then
    cat >"$work/gdb.cmd" <<'GDB'
set pagination off
set confirm off
handle SIGPIPE SIGUSR1 SIGUSR2 SIGTERM SIG32 SIG33 SIG34 SIG35 nostop noprint pass
break _XError
commands
silent
printf "=== X error %d, request %d, resource 0x%x, connection 0x%lx\n", *(unsigned char*)($rsi + 1), *(unsigned char*)($rsi + 10), *(unsigned int*)($rsi + 4), (unsigned long) $rdi
bt 25
continue
end
continue
GDB
    gdb -batch -x "$work/gdb.cmd" -p "$ardour_pid" >"$work/gdb.log" 2>&1 &
    # Ended after Ardour (the cleanup ends the newest first), so Ardour is not left stopped.
    pids=("${pids[@]:0:${#pids[@]}-1}" $! "$ardour_pid")
    sleep 5
fi
show_mixer

alive() { kill -0 "$ardour_pid" 2>/dev/null; }
# GTK's report of an X error (it ends Ardour), or the plug-in's JUCE noting one that it
# kept from GTK's handler: neither may appear.
x_error() { grep -m1 -A3 -E "X Window System error|JUCE: X error" "$work/ardour.log"; }
shown() { xdotool search --onlyvisible --name "^One: KALVEX EQ" 2>/dev/null | head -1; }

# Waits (up to $1 quarter seconds) until the editor's window is shown (or gone, $2 = gone).
wait_editor() {
    for _ in $(seq "$1"); do
        if [ "${2:-}" = gone ]; then [ -z "$(shown)" ] && return 0; else [ -n "$(shown)" ] && return 0; fi
        alive || return 1
        sleep 0.25
    done
    return 1
}

# The close button of a window's frame (openbox draws it at the title bar's right end).
close_button() { # prints "X Y" of window $1's close button
    local frame x y w
    frame=$(xwininfo -id "$1" -children 2>/dev/null | awk '/Parent window id:/ { print $4 }')
    read -r x y w < <(xwininfo -id "$frame" 2>/dev/null | awk '
        /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } /Width:/ { w = $2 }
        END { print x, y, w }')
    echo "$((x + w - 12)) $((y + 10))"
}

run_cycles() { # $1 how the window is closed: button or strip
    local i id done=0
    for i in $(seq "$cycles"); do
        # Open: a double click on the plug-in in the strip (focus goes to the mixer first).
        xdotool mousemove "${ONE_X:-382}" "${PLUGIN_Y:-235}" click --repeat 2 --delay 80 1
        wait_editor 40 || break
        id=$(shown)
        # Off the strip, so that a double click there reaches the strip.
        xdotool windowmove "$id" 900 0 2>/dev/null
        sleep 0.2
        # The focus moves into the plug-in's window, then a key, and out again on
        # alternate cycles, so the window is closed both focused and not.
        if [ $((i % 2)) -eq 0 ]; then
            xdotool windowactivate "$id" 2>/dev/null
            sleep 0.2
            read -r px py < <(xdotool getwindowgeometry "$id" | awk '/Position/ { split($2, p, ","); print p[1], p[2] }')
            xdotool mousemove $((px + 500)) $((py + 300)) click 1 key Tab
        else
            sleep 0.3
        fi
        case "$1" in
            button) xdotool mousemove $(close_button "$id") click 1 ;;
            strip) xdotool mousemove "${ONE_X:-382}" "${PLUGIN_Y:-235}" click --repeat 2 --delay 80 1 ;;
        esac
        wait_editor 40 gone || break
        # Reopen at once on odd cycles; let the host settle on even ones. A double
        # click on the strip right after the last one would count as a triple click.
        if [ $((i % 2)) -eq 0 ]; then sleep 0.3; fi
        if [ "$1" = strip ]; then sleep 0.5; fi
        alive || break
        done=$i
    done
    echo "$done"
}

for how in button strip; do
    done=$(run_cycles "$how")
    shot "after-$how"
    if ! alive; then
        fail "Ardour ended during cycle $((done + 1)) of closing with the $how: $(x_error | tr '\n' ' ')"
        break
    elif [ "$done" -lt "$cycles" ]; then
        fail "the editor did not open or close in cycle $((done + 1)) of closing with the $how"
        break
    else
        pass "$cycles cycles of opening the editor and closing it with the $how: Ardour runs"
    fi
done

if [ -n "${KALVEX_GUI_GDB:-}" ]; then
    grep -c "=== X error" "$work/gdb.log" | xargs echo "X errors seen by gdb:"
    grep -A12 "=== X error" "$work/gdb.log" | head -60
fi

if alive && [ -z "$(x_error)" ]; then
    pass "no X error in Ardour's output"
elif alive; then
    fail "an X error in Ardour's output: $(x_error | tr '\n' ' ')"
fi

gui_end
