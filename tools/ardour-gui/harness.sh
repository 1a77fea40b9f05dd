# Shared harness for the checks that drive Ardour 7's real GUI with xdotool under
# Xvfb and openbox. Source it from a check script, then call:
#
#   gui_begin <bundle or build folder>     tools present, work folder, private HOME,
#                                          the bundle scanned by Ardour's scanner
#   gui_make_session <track> [<track> ...] a session with one stereo track of that
#                                          name per argument, each with KALVEX EQ
#   gui_start_display                      Xvfb (1920 x 1080) with openbox
#   gui_start_ardour                       Ardour on the session; sets $main
#   gui_end                                prints the failures and exits 0 or 1
#
# and the helpers below (window, shot, difference, open_editor, view_geometry, at,
# region, pass, fail, skip). Exit status of a check: 0 passed, 1 failed, 77 skipped
# (no Ardour, no X tools, or Ardour's GUI did not come up). KALVEX_GUI_CHECK_KEEP=1
# keeps the work folder with the screenshots (it is printed).
#
# Positions are those of Ardour 7.3 on a 1920 x 1080 screen with the windows placed
# by these scripts; another Ardour may need them measured again.

gui_tools=(ardour ardour7-lua Xvfb openbox xdotool xwininfo import compare)
gui_scanner=/usr/lib/ardour7/ardour-vst3-scanner

skip() { echo "SKIP: $*"; exit 77; }
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

failures=0
pids=()

gui_cleanup() {
    # Only what this script started, newest first.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
    done
    wait 2>/dev/null
    if [ -n "${work:-}" ]; then
        if [ -n "${KALVEX_GUI_CHECK_KEEP:-}" ]; then
            echo "work folder kept: $work"
        else
            rm -rf "$work"
        fi
    fi
}

gui_begin() { # $1 the bundle, or a build folder (default: build/test)
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    bundle=${1:-"$here/build/test"}
    [ -d "$bundle" ] && bundle=$(cd "$bundle" && pwd)
    case "$bundle" in
        *.vst3) ;;
        *) bundle="$bundle/plugin/KalvexEQ_artefacts/Release/VST3/KALVEX EQ.vst3" ;;
    esac

    local tool
    for tool in "${gui_tools[@]}"; do
        command -v "$tool" >/dev/null 2>&1 ||
            skip "$tool is not installed (tools/deps.sh --with-ardour installs ardour xvfb openbox xdotool x11-utils imagemagick)"
    done
    [ -x "$gui_scanner" ] || skip "no $gui_scanner (apt-get install ardour)"
    [ -d "$bundle" ] || skip "no built bundle at $bundle"

    work=$(mktemp -d /tmp/kalvex-ardour-gui.XXXXXX)
    trap gui_cleanup EXIT

    export HOME="$work/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
    mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/ardour7" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
    settings="$XDG_CONFIG_HOME/Velk DSP/KALVEX EQ/settings.xml"
    presets="$XDG_CONFIG_HOME/Velk DSP/KALVEX EQ/Presets"

    # The plug-in, scanned by Ardour's scanner (an absolute path: the cache keeps it).
    # Ardour ignores a cache older than the module: the copy is dated a minute back.
    cp -r "$bundle" "$HOME/.vst3/"
    find "$HOME/.vst3" -exec touch -d '-1 min' {} +
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$gui_scanner" -q -f "$HOME/.vst3/KALVEX EQ.vst3" >"$work/scan.log" 2>&1 \
        || skip "Ardour's scanner failed: $(cat "$work/scan.log")"
}

gui_make_session() { # the track names; each track is stereo with KALVEX EQ
    cat >"$work/session.lua" <<'LUA'
local dir, name = arg[1], arg[2]
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Silence")
backend:set_sample_rate (48000)
assert (AudioEngine:start (false) == 0, "the audio engine did not start")
assert (create_session (dir, name, 48000), "the session was not created")
for i = 3, #arg do
    local route = Session:new_audio_track (2, 2, nil, 1, arg[i], -1, ARDOUR.TrackMode.Normal, true):front ()
    local proc = ARDOUR.LuaAPI.new_plugin (Session, "KALVEX EQ", ARDOUR.PluginType.VST3, "")
    assert (not proc:isnil (), "KALVEX EQ is not in Ardour's plug-in list")
    assert (route:add_processor_by_index (proc, 0, nil, true) == 0)
end
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("created")
LUA
    session="$work/session"
    timeout 120 ardour7-lua "$work/session.lua" "$session" kalvex "$@" >"$work/lua.log" 2>&1
    grep -q created "$work/lua.log" || skip "the session could not be made: $(tail -3 "$work/lua.log")"

    # Ardour's configuration: no first-run wizard, the dummy backend shown and started.
    touch "$XDG_CONFIG_HOME/ardour7/.a7"
    cat >"$XDG_CONFIG_HOME/ardour7/config" <<'XML'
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
XML
}

gui_start_display() { # Xvfb on a free display, with openbox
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
}

gui_start_ardour() { # Ardour on the session, its main window at 0,0 (1600 x 900): $main
    ardour "$session/kalvex.ardour" >"$work/ardour.log" 2>&1 &
    ardour_pid=$!
    pids+=($ardour_pid)
    main=$(window "^kalvex - Ardour" 60) || { shot no-ardour; skip "Ardour's GUI did not come up (see $work/ardour.log)"; }
    sleep 2
    xdotool windowmove "$main" 0 0 windowsize "$main" 1600 900
    sleep 1
    shot ardour
}

gui_end() { # prints what helps after a failure, then exits 0 or 1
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
    exit
}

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

# The mixer window (Alt+M in the main window).
show_mixer() {
    xdotool windowactivate --sync "$main" key alt+m
    sleep 2
    shot mixer
}

# Opens a track's editor with a double click on the plug-in in its mixer strip;
# prints the editor window's id. The strips of the first and second track have
# their plug-in at x 382 and 492 (ONE_X, TWO_X), y 235 (PLUGIN_Y).
open_editor() { # $1 track, $2 x of its strip's plug-in
    xdotool mousemove "$2" "${PLUGIN_Y:-235}" click --repeat 2 --delay 80 1
    window "^$1: KALVEX EQ" 15
}

# Points of an editor's view, given on the plug-in's own 1000 x 540 canvas and
# mapped onto the view's window as it is now (found in the editor window's tree by
# its shape), so a view at another size or place is still hit right.
view_geometry() { # prints "X Y W H" of the view in the window $1
    xwininfo -tree -id "$1" 2>/dev/null | awk '
        match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+/) {
            split(substr($0, RSTART, RLENGTH), f, /[x+ ]+/)
            w = f[1]; h = f[2]; x = f[5]; y = f[6]
            if (h > 0 && w >= 300 && (w / h) > 1.80 && (w / h) < 1.90) found = x " " y " " w " " h
        }
        END { if (found != "") print found; else exit 1 }'
}
at() { # $1 x, $2 y on the canvas of the view in $geometry
    local vx vy vw vh
    read -r vx vy vw vh <<<"$geometry"
    echo "$((vx + $1 * vw / 1000)) $((vy + $2 * vh / 540))"
}
region() { # the view's area in $geometry, for comparing screenshots
    local vx vy vw vh
    read -r vx vy vw vh <<<"$geometry"
    echo "${vw}x${vh}+${vx}+${vy}"
}
