#!/usr/bin/env bash
# Typing the instant after a click, in Ardour 7's real GUI (xdotool under Xvfb and
# openbox): the keys must all reach the text field the click opened or focused.
#
#   tools/ardour-gui/type-after-click.sh [KALVEX EQ.vst3 bundle, or a build folder]
#                                                   (default: build/test)
#
# One track with KALVEX EQ, its editor open. Ten tries each, with the first key 0 ms
# and 100 ms after the click:
#   - a click on SAVE AS, then a name typed and Return: a preset file of exactly
#     that name is written (a lost key names it otherwise, or not at all);
#   - in the open preset list, a click into the search field, then a search typed,
#     Ctrl+A and Ctrl+C: the clipboard holds exactly that search.
#
# Exit status: 0 passed, 1 failed, 77 skipped (see harness.sh).
# KALVEX_GUI_CHECK_KEEP=1 keeps the work folder with the screenshots.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

gui_tools+=(xclip)
tries=${KALVEX_TYPE_TRIES:-10}

gui_begin "${1:-}"
gui_make_session One
gui_start_display
gui_start_ardour

show_mixer
one=$(open_editor One "${ONE_X:-382}") || { shot no-editor; fail "the editor did not open"; gui_end; }
xdotool windowmove "$one" 300 100
sleep 3
geometry=$(view_geometry "$one") || { shot no-view; fail "the editor's view was not found in its window"; gui_end; }
# The first editor greets the user with the quick start: closed with a click on the
# veil around it, which also puts the keyboard focus into the editor.
xdotool mousemove $(at 500 528) click 1
sleep 1
echo "the editor's view: $geometry"
shot editor

# Waits (up to 5 s) until the view differs from (or, with "same", matches) the
# screenshot $1.
view_changes() { # $1 screenshot, $2 "differs" or "same"
    local changed
    for _ in $(seq 20); do
        shot poll
        changed=$(difference "$1" poll "$(region)")
        if [ "$2" = differs ]; then [ "${changed:-0}" -gt 5 ] && return 0; else [ "${changed:-99}" -le 5 ] && return 0; fi
        sleep 0.25
    done
    return 1
}

# The xdotool words between the click and the first key: none, or a pause.
pause_words() { [ "$1" -gt 0 ] && echo "sleep $(printf '0.%03d' "$1")"; }

# SAVE AS, a name typed at once, Return: the preset file of that name.
save_as_try() { # $1 delay in ms, $2 the try
    local name="Typed $1 $2"
    # The pointer on the key before the picture, so that the key's hover light
    # matches once the card has closed again.
    xdotool mousemove $(at 554 19)
    sleep 0.3
    shot before-card
    # shellcheck disable=SC2046
    xdotool click 1 $(pause_words "$1") type --delay 15 "$name"
    xdotool key Return
    if ! view_changes before-card same; then
        # The card is still open (the Return went elsewhere): cancel it.
        shot "stuck-save-$1-$2"
        xdotool mousemove $(at 620 396) click 1
        sleep 1
    fi
    if [ -f "$presets/$name.kalvex" ]; then return 0; fi
    echo "  ${1} ms, try $2: no preset \"$name\" (files: $(ls "$presets" 2>/dev/null | tr '\n' '|'))"
    return 1
}

# In the open preset list: a click into the search field, a search typed at once,
# then all of it copied: the clipboard.
search_try() { # $1 delay in ms, $2 the try
    local text="find $1 $2"
    echo -n "" | xclip -selection clipboard
    # shellcheck disable=SC2046
    xdotool mousemove $(at 414 101) click 1 $(pause_words "$1") type --delay 15 "$text"
    xdotool key ctrl+a key ctrl+c
    sleep 0.5
    local got
    got=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
    # Cleared for the next try (the field still has the focus).
    xdotool key ctrl+a key BackSpace
    sleep 0.3
    [ "$got" = "$text" ] && return 0
    echo "  ${1} ms, try $2: the search field held \"$got\", not \"$text\""
    return 1
}

for delay in 0 100; do
    ok=0
    for try in $(seq "$tries"); do
        save_as_try "$delay" "$try" && ok=$((ok + 1))
    done
    if [ "$ok" -eq "$tries" ]; then
        pass "SAVE AS name typed ${delay} ms after the click: every character arrived in $tries of $tries tries"
    else
        fail "SAVE AS name typed ${delay} ms after the click: every character arrived in only $ok of $tries tries"
    fi
done

# The preset list, opened from the preset name in the top bar.
shot before-list
xdotool mousemove $(at 280 19) click 1
view_changes before-list differs || { shot no-list; fail "the preset list did not open"; gui_end; }
sleep 1
shot list
for delay in 0 100; do
    ok=0
    for try in $(seq "$tries"); do
        # Away from the field first (the list itself), so that each click focuses it anew.
        xdotool mousemove $(at 343 434) click 1
        sleep 0.3
        search_try "$delay" "$try" && ok=$((ok + 1))
    done
    if [ "$ok" -eq "$tries" ]; then
        pass "search typed ${delay} ms after the click: every character arrived in $tries of $tries tries"
    else
        fail "search typed ${delay} ms after the click: every character arrived in only $ok of $tries tries"
    fi
done

gui_end
