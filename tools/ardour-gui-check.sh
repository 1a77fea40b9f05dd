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
# Exit status: 0 passed, 1 failed, 77 skipped (no Ardour, no X tools, or Ardour's
# GUI did not come up). KALVEX_GUI_CHECK_KEEP=1 keeps the work folder with the
# screenshots (it is printed). Runs in about half a minute.
#
# Positions are those of Ardour 7.3 on a 1920 x 1080 screen with the windows
# placed by this script; another Ardour may need them measured again.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bundle=${1:-"$here/build/test"}
[ -d "$bundle" ] && bundle=$(cd "$bundle" && pwd)
case "$bundle" in
    *.vst3) ;;
    *) bundle="$bundle/plugin/KalvexEQ_artefacts/Release/VST3/KALVEX EQ.vst3" ;;
esac
scanner=/usr/lib/ardour7/ardour-vst3-scanner

skip() { echo "SKIP: $*"; exit 77; }

for tool in ardour ardour7-lua Xvfb openbox xdotool import compare; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (apt-get install ardour xvfb openbox xdotool imagemagick)"
done
[ -x "$scanner" ] || skip "no $scanner"
[ -d "$bundle" ] || skip "no built bundle at $bundle"

work=$(mktemp -d /tmp/kalvex-ardour-gui.XXXXXX)
pids=()
failures=0

cleanup() {
    # Only what this script started, newest first.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
    done
    wait 2>/dev/null
    if [ -n "${KALVEX_GUI_CHECK_KEEP:-}" ]; then
        echo "work folder kept: $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"

# The plug-in, scanned by Ardour's scanner (an absolute path: the cache keeps it).
# Ardour ignores a cache older than the module: the copy is dated a minute back.
cp -r "$bundle" "$HOME/.vst3/"
find "$HOME/.vst3" -exec touch -d '-1 min' {} +
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -q -f "$HOME/.vst3/KALVEX EQ.vst3" >"$work/scan.log" 2>&1 \
    || skip "Ardour's scanner failed: $(cat "$work/scan.log")"

# The session: two tracks with KALVEX EQ, made headless.
cat >"$work/session.lua" <<'EOF'
local dir, name = arg[1], arg[2]
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Silence")
backend:set_sample_rate (48000)
assert (AudioEngine:start (false) == 0, "the audio engine did not start")
assert (create_session (dir, name, 48000), "the session was not created")
for _, trackName in ipairs ({ "One", "Two" }) do
    local route = Session:new_audio_track (2, 2, nil, 1, trackName, -1, ARDOUR.TrackMode.Normal, true):front ()
    local proc = ARDOUR.LuaAPI.new_plugin (Session, "KALVEX EQ", ARDOUR.PluginType.VST3, "")
    assert (not proc:isnil (), "KALVEX EQ is not in Ardour's plug-in list")
    assert (route:add_processor_by_index (proc, 0, nil, true) == 0)
end
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("created")
EOF
session="$work/session"
timeout 120 ardour7-lua "$work/session.lua" "$session" kalvex >"$work/lua.log" 2>&1
grep -q created "$work/lua.log" || skip "the session could not be made: $(tail -3 "$work/lua.log")"

# Ardour's configuration: no first-run wizard, the dummy backend shown and started.
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat >"$XDG_CONFIG_HOME/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF

# The display and the window manager.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || skip "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

shot() { import -window root "$work/$1.png"; }

# Waits (up to $2 seconds) for a window whose name matches $1; prints its id.
window() {
    local id
    for _ in $(seq $((${2:-20} * 4))); do
        id=$(xdotool search --name "$1" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.25
    done
    return 1
}

# The mean absolute difference (0..65535) of a region ("WxH+X+Y") in two screenshots.
difference() {
    compare -metric MAE -extract "$3" "$work/$1.png" "$work/$2.png" null: 2>&1 | sed 's/ .*//; s/\..*//'
}

ardour "$session/kalvex.ardour" >"$work/ardour.log" 2>&1 &
pids+=($!)
main=$(window "^kalvex - Ardour" 60) || { shot no-ardour; skip "Ardour's GUI did not come up (see $work/ardour.log)"; }
sleep 2
xdotool windowmove "$main" 0 0 windowsize "$main" 1600 900
sleep 1
shot ardour

settings="$XDG_CONFIG_HOME/Velk DSP/KALVEX EQ/settings.xml"
seen() { grep -q 'name="quickStartSeen" val="1"' "$settings" 2>/dev/null; }

# Ardour has loaded the session (and may have built editors nobody sees): the
# quick start is still to come.
if seen; then fail "the quick start was marked seen before any editor was shown"; else pass "no quick start marked at session load"; fi

# The mixer, then both editors (a double click on the plug-in in each strip); the
# editors go to the right, off the strips.
xdotool windowactivate --sync "$main" key alt+m
sleep 2
shot mixer
open_editor() { # $1 track, $2 x of its strip's plug-in
    xdotool mousemove "$2" "${PLUGIN_Y:-235}" click --repeat 2 --delay 80 1
    window "^$1: KALVEX EQ" 15
}
one=$(open_editor One "${ONE_X:-382}") || { shot no-editor; fail "the first editor did not open"; exit 1; }
xdotool windowmove "$one" 900 0
sleep 2
shot one-open
if seen; then pass "the first editor shown marks the quick start seen (it greets the user)"; else fail "the quick start was not marked seen by the first editor shown"; fi

two=$(open_editor Two "${TWO_X:-492}") || { shot no-editor; fail "the second editor did not open"; exit 1; }
xdotool windowmove "$two" 900 470
sleep 3
shot both-open

# Points of the second editor's view, given on the plug-in's own 1000 x 540 canvas
# and mapped onto the view's window as it is now (found in the editor window's
# tree by its shape), so a view at another size or place is still hit right.
view_geometry() { # prints "X Y W H" of the view in the window $1
    xwininfo -tree -id "$1" 2>/dev/null | awk '
        match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+/) {
            split(substr($0, RSTART, RLENGTH), f, /[x+ ]+/)
            w = f[1]; h = f[2]; x = f[5]; y = f[6]
            if (h > 0 && w >= 300 && (w / h) > 1.80 && (w / h) < 1.90) found = x " " y " " w " " h
        }
        END { if (found != "") print found; else exit 1 }'
}
geometry=$(view_geometry "$two") || { shot no-view; fail "the second editor's view was not found in its window"; exit 1; }
at() { # $1 x, $2 y on the canvas
    read -r vx vy vw vh <<<"$geometry"
    echo "$((vx + $1 * vw / 1000)) $((vy + $2 * vh / 540))"
}
region() { # the view's area, for comparing screenshots
    read -r vx vy vw vh <<<"$geometry"
    echo "${vw}x${vh}+${vx}+${vy}"
}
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
presets="$XDG_CONFIG_HOME/Velk DSP/KALVEX EQ/Presets"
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
# opens the entry, whatever tags the proposed preset has; then Return). A key typed
# the instant after a click can still go to Ardour while the window manager hands
# the focus over, so the card is tried again (cancelled first) before it counts
# as failed; a plug-in that takes no typed key at all fails every try.
save_as() { # $1 the try
    xdotool windowactivate --sync "$two"
    sleep 0.5
    shot "before-save-as-$1"
    xdotool mousemove $(at 554 19) click 1
    card_shown "before-save-as-$1" || { shot "no-card-$1"; echo "try $1: the SAVE AS card did not open"; return 1; }
    sleep 1
    shot "save-as-$1"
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
    shot "typed-$1"
    xdotool mousemove $(at 697 396) click 1
    sleep 2
    shot "saved-$1"
    grep -rl "GUI Check" "$presets" 2>/dev/null | head -1 | grep -q . && return 0
    echo "try $1: no preset file holds the name typed (saved: $(ls "$presets" 2>/dev/null | tr '\n' ' '))"
    # A card still open (keys lost) is cancelled before the next try.
    if ! card_gone "before-save-as-$1"; then
        xdotool mousemove $(at 620 396) click 1
        sleep 1
    fi
    return 1
}
card_gone() { # the view is back to the screenshot $1 (or near it)
    shot card-poll
    [ "$(difference "$1" card-poll "$(region)")" -le 5 ] 2>/dev/null
}

tries=0
for try in 1 2 3; do
    tries=$try
    save_as "$try" && break
done

file=$(grep -rl "GUI Check" "$presets" 2>/dev/null | head -1)
if [ -n "$file" ]; then
    pass "typing: the name typed into SAVE AS named the preset file ($(basename "$file"); try $tries of 3)"
    if grep -q "guitag" "$file"; then
        pass "typing: the tag typed into SAVE AS is in the preset file"
    else
        fail "typing: the tag typed into SAVE AS is not in $(basename "$file")"
    fi
else
    fail "typing: no preset file holds the name typed into SAVE AS in 3 tries (keys did not reach the card's text fields)"
fi

if [ "$failures" -gt 0 ]; then
    echo "--- the plug-in's log (last lines):"
    tail -n 15 "$XDG_CONFIG_HOME/Velk DSP/KALVEX EQ/logs/"* 2>/dev/null
    echo "--- Ardour's output (last lines):"
    tail -n 15 "$work/ardour.log"
    echo "--- windows:"
    xwininfo -root -tree 2>/dev/null | grep -E "KALVEX|Ardour\"|kalvex" | head -10
fi

echo "$failures check(s) failed"
[ "$failures" -eq 0 ]
