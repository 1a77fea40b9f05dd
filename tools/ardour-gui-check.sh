#!/usr/bin/env bash
# KALVEX EQ in Ardour 7's real GUI, driven with xdotool under Xvfb and openbox.
#
#   tools/ardour-gui-check.sh [KALVEX EQ.vst3 bundle, or a build folder]
#                                                   (default: build/test)
#
# A session with two tracks, each with KALVEX EQ (VST3), is made headless with
# ardour7-lua, then opened in Ardour's GUI on its "None (Dummy)" backend. The
# check opens both editors, removes the first plug-in and checks that the other
# editor still answers a click and repaints (screenshots before and after); picks
# a preset inside the plug-in and checks that Ardour's preset box follows (the
# saved session names the preset, unmodified); opens SAVE AS, types a name and a
# tag, saves, and checks the preset file on disk.
#
# Exit status: 0 passed, 1 failed, 77 skipped (see tools/ardour-gui/harness.sh).
# KALVEX_GUI_CHECK_KEEP=1 keeps the work folder with the screenshots. Runs in about
# half a minute.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/ardour-gui/harness.sh"

gui_begin "${1:-}"
gui_make_session One Two
gui_start_display
gui_start_ardour

seen() { grep -q 'name="quickStartSeen" val="1"' "$settings" 2>/dev/null; }

# Ardour has loaded the session (and may have built editors nobody sees): the
# quick start is still to come.
if seen; then fail "the quick start was marked seen before any editor was shown"; else pass "no quick start marked at session load"; fi

# The mixer, then both editors (a double click on the plug-in in each strip); the
# editors go to the right, off the strips.
show_mixer
one=$(open_editor One "${ONE_X:-382}") || { shot no-editor; fail "the first editor did not open"; exit 1; }
xdotool windowmove "$one" 900 0
sleep 2
shot one-open
if seen; then pass "the first editor shown marks the quick start seen (it greets the user)"; else fail "the quick start was not marked seen by the first editor shown"; fi

two=$(open_editor Two "${TWO_X:-492}") || { shot no-editor; fail "the second editor did not open"; exit 1; }
xdotool windowmove "$two" 900 470
sleep 3
shot both-open

geometry=$(view_geometry "$two") || { shot no-view; fail "the second editor's view was not found in its window"; exit 1; }
echo "the second editor's view: $geometry"

# Both editors work: the second answers a click (IRON preamp) and repaints.
click_changes() { # $1 name, $2 x, $3 y (in the second editor)
    shot "before-$1"
    xdotool mousemove $(at "$2" "$3") click 1
    sleep 1.5
    shot "after-$1"
    difference "before-$1" "after-$1" "$(region)"
}
changed=$(click_changes iron 449 73)
if [ "${changed:-0}" -gt 5 ]; then
    pass "the second editor answers a click while both are open (difference $changed)"
else
    fail "the second editor did not change after a click while both are open (difference ${changed:-none})"
fi

# Remove the first plug-in: select it in its strip, Delete.
xdotool mousemove "${ONE_X:-382}" "${PLUGIN_Y:-235}" click 1
sleep 0.5
xdotool key Delete
for _ in $(seq 40); do xdotool search --onlyvisible --name "^One: KALVEX EQ" >/dev/null 2>&1 || break; sleep 0.25; done
if xdotool search --onlyvisible --name "^One: KALVEX EQ" >/dev/null 2>&1; then fail "the first plug-in's editor is still shown"; fi
sleep 2

# The other editor still answers a click (OFF preamp) and repaints.
changed=$(click_changes off 377 73)
if [ "${changed:-0}" -gt 5 ]; then
    pass "the remaining editor answers a click and repaints after the other plug-in was removed (difference $changed)"
else
    fail "the remaining editor did not change after a click (difference ${changed:-none}): frozen"
fi

# A preset picked inside the plug-in (next preset): Ardour's preset box follows,
# as the saved session tells (its last preset, unmodified).
xdotool mousemove $(at 434 19) click 1
sleep 2
shot next-preset
xdotool windowactivate --sync "$main" key ctrl+s
sleep 2
plugins=$(grep -c 'last-preset-label=' "$session/kalvex.ardour")
if [ "$plugins" -eq 1 ]; then pass "the first plug-in was removed (one left in the saved session)"; else fail "the saved session holds $plugins plug-ins, not one"; fi
label=$(grep -o 'last-preset-label="[^"]*"' "$session/kalvex.ardour" | grep -v '=""' | head -1)
modified=$(grep -o 'parameter-changed-since-last-preset="[^"]*"' "$session/kalvex.ardour" | head -1)
if [ -n "$label" ] && [ "$modified" = 'parameter-changed-since-last-preset="0"' ]; then
    pass "Ardour's preset box follows the preset picked in the plug-in ($label)"
else
    fail "Ardour's preset box did not follow the plug-in's preset (${label:-no label}, $modified)"
fi

# SAVE AS: the card, a name and a tag typed, saved; the preset file on disk.
geometry=$(view_geometry "$two") || geometry=${geometry:-}

# Waits (up to 10 s) until the view differs from the screenshot $1: the card is up.
card_shown() {
    local changed
    for _ in $(seq 20); do
        shot card-poll
        changed=$(difference "$1" card-poll "$(region)")
        [ "${changed:-0}" -gt 5 ] && return 0
        sleep 0.5
    done
    return 1
}

# Typing needs the keyboard focus inside the host's window: the name field
# (clicked, its text replaced) and a new tag (a click on the tag row's free end
# opens the entry, whatever tags the proposed preset has; then Return).
xdotool windowactivate --sync "$two"
sleep 0.5
shot before-save-as
xdotool mousemove $(at 554 19) click 1
if card_shown before-save-as; then
    sleep 1
    shot save-as
    xdotool mousemove $(at 409 213) click 1
    sleep 1
    xdotool key ctrl+a
    xdotool type --delay 60 "GUI Check"
    sleep 0.5
    xdotool mousemove $(at 715 277) click 1
    sleep 1
    xdotool type --delay 60 "guitag"
    xdotool key Return
    sleep 0.5
    shot typed
    xdotool mousemove $(at 697 396) click 1
    sleep 2
    shot saved
else
    shot no-card
    fail "the SAVE AS card did not open"
fi

file=$(grep -rl "GUI Check" "$presets" 2>/dev/null | head -1)
if [ -n "$file" ]; then
    pass "typing: the name typed into SAVE AS named the preset file ($(basename "$file"))"
    if grep -q "guitag" "$file"; then
        pass "typing: the tag typed into SAVE AS is in the preset file"
    else
        fail "typing: the tag typed into SAVE AS is not in $(basename "$file")"
    fi
else
    fail "typing: no preset file holds the name typed into SAVE AS (saved: $(ls "$presets" 2>/dev/null | tr '\n' ' '))"
fi

gui_end
