#!/usr/bin/env bash
# A factory preset picked from Ardour 7's own Presets menu, in its real GUI.
#
#   tools/ardour-gui/preset-menu.sh [KALVEX EQ.vst3 bundle, or a build folder]
#                                                   (default: build/test)
#
# Four tracks with KALVEX EQ, one per case: the plug-in's editor open or closed,
# the plug-in active or bypassed (the LED left of its name in the mixer strip).
# For each, a right click on the plug-in > Presets > a factory preset. Ardour must
# stay responsive (the session saves at once after each pick; a hung GUI thread's
# backtrace is printed), the plug-in must hold that preset (its state names it and
# holds its values), Ardour must show it (its preset label) and hold the values
# the plug-in holds, and the session, saved, closed and opened again, must read
# the same (preset, state, Ardour's values). Last, a preset of Ardour's own ("New
# Preset..."), loaded from the same menu over another program with the editor
# open: Ardour loads it as a state, and must stay responsive too.
#
# The cases with the editor closed come first: until an editor gives the plug-in
# Ardour's run loop, the plug-in's messages run on a thread of its own.
#
# Exit status: 0 passed, 1 failed, 77 skipped (see harness.sh). Runs in about a
# minute.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

gui_begin "${1:-}"
gui_make_session One Two Three Four
gui_start_display
gui_start_ardour

# Per track: its strip's plug-in x, whether its editor is open, whether it is
# bypassed, and the preset (Ardour's label) with its place in Ardour's sorted
# Presets menu (0 is the first preset, below "New Preset..." and "Reset Plugin").
declare -A strip=([One]=382 [Two]=492 [Three]=602 [Four]=712)
declare -A editor=([One]=open [Two]=open [Three]=closed [Four]=closed)
declare -A bypass=([One]=1 [Two]=0 [Three]=1 [Four]=0)
declare -A preset=([One]="Bass - 808 Weight" [Two]="Drums - Drum Bus Weight"
                   [Three]="Drums - Kick Thump" [Four]="Mix Bus - Analog Glue")
declare -A row=([One]=0 [Two]=14 [Three]=16 [Four]=38)

file="$session/kalvex.ardour"

# The GUI thread's backtrace, when Ardour hangs.
backtrace() {
    if command -v gdb >/dev/null 2>&1; then
        echo "--- Ardour's GUI thread:"
        timeout 60 gdb -p "$ardour_pid" -batch -ex "thread 1" -ex "bt 40" 2>/dev/null | grep '^#' | head -40
    fi
}

# Saves the session (Ctrl+S in the main window); false when the file does not
# change within 10 s: the GUI does not answer.
save() {
    local before
    before=$(stat -c %y "$file")
    timeout 5 xdotool windowactivate --sync "$main" key ctrl+s
    for _ in $(seq 40); do
        [ "$(stat -c %y "$file")" != "$before" ] && { sleep 0.5; return 0; }
        sleep 0.25
    done
    return 1
}

# A right click on the track's plug-in, Presets, then the row at y ($2) of the
# submenu, which opens beside the context menu: "New Preset..." at 26, the presets
# 18 pixels apart from 78 (from 97 once Ardour has a preset of its own, below
# "Delete the current preset").
menu_row() { # $1 track, $2 y
    local x=${strip[$1]} y=${PLUGIN_Y:-235}
    xdotool mousemove "$x" "$y" click 3
    sleep 1
    xdotool mousemove $((x + 43)) $((y + 8)) sleep 0.5 \
            mousemove $((x + 300)) $((y + 8)) sleep 0.3 \
            mousemove $((x + 351)) "$2" sleep 0.3 click 1
    sleep 2
}
pick() { menu_row "$1" $((78 + 18 * ${row[$1]})); } # $1 track: its factory preset

# What the saved session holds for the n-th KALVEX EQ (1..4, in track order):
# "label|modified|presetName|bypass|a50|ardour's A 50|the state's PARAM values|
# Ardour's values".
read_plugin() { # $1 n
    local block chunk xml
    block=$(awk -v n="$1" '/<Processor id="[0-9]+" name="KALVEX EQ"/ { k++ } k == n { print } k == n && /<\/Processor>/ { exit }' "$file")
    chunk=$(sed -n 's/.*<chunk>\([^<]*\)<\/chunk>.*/\1/p' <<<"$block")
    xml=$(base64 -d <<<"$chunk" 2>/dev/null | tr -d '\0' | grep -ao '<KALVEX .*</KALVEX>')
    local label modified name byp a50 ardour params values
    label=$(grep -o 'last-preset-label="[^"]*"' <<<"$block" | sed 's/.*="//; s/"$//')
    modified=$(grep -o 'parameter-changed-since-last-preset="[^"]*"' <<<"$block" | sed 's/.*="//; s/"$//')
    name=$(grep -o 'presetName="[^"]*"' <<<"$xml" | sed 's/.*="//; s/"$//')
    byp=$(grep -o 'id="bypass" value="[^"]*"' <<<"$xml" | sed 's/.*value="//; s/"$//')
    a50=$(grep -o 'id="a50" value="[^"]*"' <<<"$xml" | sed 's/.*value="//; s/"$//')
    ardour=$(grep -o '<Controllable name="A 50" [^>]*' <<<"$block" | grep -o ' value="[^"]*"' | sed 's/.*="//; s/"$//')
    params=$(grep -o '<PARAM [^>]*>' <<<"$xml" | tr -d '\n')
    values=$(grep -o '<Controllable name="[^"]*" id="[0-9]*" flags="[^"]*" value="[^"]*"' <<<"$block" | sed 's/ id="[0-9]*"//' | tr -d '\n')
    echo "$label|$modified|$name|$byp|$a50|$ardour|$params|$values"
}

declare -A first

check_track() { # $1 track, $2 n
    local got label modified name byp a50 ardour
    got=$(read_plugin "$2")
    first[$1]=$got
    IFS='|' read -r label modified name byp a50 ardour _ <<<"$got"
    local case="$1 (editor ${editor[$1]}, $([ "${bypass[$1]}" = 1 ] && echo bypassed || echo active))"
    local wanted=${preset[$1]}
    [ "$label" = "$wanted" ] && pass "$case: Ardour shows the preset picked ($label)" \
        || fail "$case: Ardour's preset label is \"$label\", not \"$wanted\""
    [ "$name" = "${wanted#* - }" ] && pass "$case: the plug-in holds that preset" \
        || fail "$case: the plug-in's state names \"$name\", not \"${wanted#* - }\""
    [ "$byp" = "${bypass[$1]}.0" ] || [ "$byp" = "${bypass[$1]}" ] \
        || fail "$case: the plug-in's bypass is $byp, not ${bypass[$1]}"
    # "A 50" is linear over -8..8 dB: Ardour must hold what the plug-in holds.
    if awk -v p="$a50" -v h="$ardour" 'BEGIN { d = (p + 8) / 16 - h; exit !(h != "" && d < 1e-4 && d > -1e-4) }'; then
        pass "$case: Ardour holds the preset's values (A 50: $a50 dB, $ardour)"
    else
        fail "$case: Ardour holds A 50 at ${ardour:-nothing}, the plug-in at $a50 dB"
    fi
    [ "$modified" = 0 ] && pass "$case: Ardour shows the preset unmodified" \
        || fail "$case: Ardour marks the preset modified right after picking it"
}

pick_in() { # $1 track: bypass it when asked, pick its preset, check Ardour answers
    if [ "${bypass[$1]}" = 1 ]; then
        xdotool mousemove $((${strip[$1]} - 41)) "${PLUGIN_Y:-235}" click 1
        sleep 1
    fi
    pick "$1"
    shot "picked-$1"
    if save; then
        pass "$1: Ardour answers after the preset was picked (the session saved)"
    else
        fail "$1: Ardour's GUI does not answer after the preset was picked"
        backtrace
        kill -9 "$ardour_pid" # a hung Ardour does not end on a polite signal
        gui_end
    fi
}

show_mixer

# Editors closed: the plug-in's own message thread.
pick_in Three
pick_in Four

# Editors open: Ardour's run loop. The editors go to the right, off the strips.
for track in One Two; do
    id=$(open_editor "$track" "${strip[$track]}") || { shot no-editor; fail "the editor of $track did not open"; gui_end; }
    xdotool windowmove "$id" 900 $([ "$track" = One ] && echo 0 || echo 470)
    sleep 2
    pick_in "$track"
done

n=0
for track in One Two Three Four; do
    n=$((n + 1))
    check_track "$track" "$n"
done

# A preset of Ardour's own, saved from the menu while "One" holds its factory
# preset; then another program; then that preset again.
menu_row One 26
if dialog=$(window "^New Preset" 10); then
    xdotool windowactivate --sync "$dialog" type --delay 50 "AAA Mine"
    xdotool key Return
    sleep 2
else
    fail "Ardour's New Preset dialog did not open"
fi
menu_row One $((115 + 18 * ${row[Two]})) # "Drums - Drum Bus Weight", below "AAA Mine"
menu_row One 97                           # "AAA Mine"
shot picked-own
if save; then
    pass "One: Ardour answers after loading a preset of its own (a state) with the editor open"
else
    fail "One: Ardour's GUI does not answer after loading a preset of its own"
    backtrace
    kill -9 "$ardour_pid"
    gui_end
fi
IFS='|' read -r label _ name _ a50 ardour _ <<<"$(read_plugin 1)"
if [ "$label" = "AAA Mine" ] && [ "$name" = "${preset[One]#* - }" ] \
    && awk -v p="$a50" -v h="$ardour" 'BEGIN { d = (p + 8) / 16 - h; exit !(h != "" && d < 1e-4 && d > -1e-4) }'; then
    pass "One: Ardour's own preset brought back the state it saved (${name}, A 50 $a50 dB, Ardour $ardour)"
else
    fail "One: after Ardour's own preset: label \"$label\", plug-in \"$name\", A 50 $a50 dB, Ardour ${ardour:-nothing}"
fi

n=0
for track in One Two Three Four; do
    n=$((n + 1))
    first[$track]=$(read_plugin "$n")
done

# Closed and opened again: the same presets, states and values.
kill "$ardour_pid"
wait "$ardour_pid" 2>/dev/null
gui_start_ardour
if save; then
    pass "the session opened again and saved"
else
    fail "the session opened again did not save"
    backtrace
    kill -9 "$ardour_pid"
    gui_end
fi
n=0
for track in One Two Three Four; do
    n=$((n + 1))
    again=$(read_plugin "$n")
    if [ "$again" = "${first[$track]}" ]; then
        pass "$track: the session opened again reads the same (preset, state, Ardour's values)"
    else
        fail "$track: the session opened again reads otherwise"
        diff <(tr '|<' '\n\n' <<<"${first[$track]}") <(tr '|<' '\n\n' <<<"$again") | head -10
    fi
done

gui_end
