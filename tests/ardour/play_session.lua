-- Reopens the test session, reports each track's "A 800", chooses "Init" from
-- Ardour's list of the plug-in's programs on the track "Preset" (audio running),
-- then, with the plug-in bypassed, "Drums - Drum Bus Weight" (each value as Ardour
-- holds it before, right after and a while after its load), and records the
-- two outputs of the tracks "Stereo", "Mono" and "MonoStrict" in real time into
-- capture tracks of their own; then saves the session.
-- Recorded rather than exported: Ardour 7.3's export, run from this tool, aborts
-- now and then while it tears its export graph down (with or without KALVEX EQ
-- in the session), and recording keeps each track's two outputs apart.
-- Usage: ardour7-lua play_session.lua <session folder> <name> <seconds to record>

local dir, name, seconds = arg[1], arg[2], tonumber (arg[3])

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Silence")
backend:set_sample_rate (48000)
assert (AudioEngine:start (false) == 0, "the audio engine did not start")
assert (load_session (dir, name), "the session did not load")

local function parameterIndex (route, label)
    local plugin = route:nth_plugin (0):to_insert ():plugin (0)

    for i = 0, plugin:parameter_count () - 1 do
        if plugin:parameter_label (i) == label then
            return i
        end
    end
end

local function valueOf (route, label)
    local value = ARDOUR.LuaAPI.get_processor_param (route:nth_plugin (0), parameterIndex (route, label), true)
    return value
end

local function a800 (route) return valueOf (route, "A 800") end

for _, trackName in ipairs ({ "Stereo", "Mono", "MonoStrict", "Preset" }) do
    print ("reopened", trackName, "a800", a800 (Session:route_by_name (trackName)))
end

-- The program list, as Ardour offers it in its preset menu.
local preset = Session:route_by_name ("Preset")
local plugin = preset:nth_plugin (0):to_insert ():plugin (0)
local init = plugin:preset_by_label ("Init")
assert (init and init.uri ~= "", "no program \"Init\" in Ardour's preset list")
local before = a800 (preset)
assert (plugin:load_preset (init), "Ardour did not load \"Init\"")
local atOnce = a800 (preset)

for _ = 1, 100 do
    if math.abs (a800 (preset) - before) > 1.0e-6 then break end
    ARDOUR.LuaAPI.usleep (20000)
end

print ("program", init.label, "a800", before, atOnce, a800 (preset))

-- Bypassed through the plug-in's own bypass, as Ardour's switch does; the value
-- reaches the plug-in with the next blocks.
local bypass = parameterIndex (preset, "Bypass")
assert (bypass, "no parameter \"Bypass\"")
ARDOUR.LuaAPI.set_processor_param (preset:nth_plugin (0), bypass, 1)
ARDOUR.LuaAPI.usleep (300000)
local weight = plugin:preset_by_label ("Drums - Drum Bus Weight")
assert (weight and weight.uri ~= "", "no program \"Drums - Drum Bus Weight\" in Ardour's preset list")
before = valueOf (preset, "A 50")
assert (plugin:load_preset (weight), "Ardour did not load \"Drums - Drum Bus Weight\"")
atOnce = valueOf (preset, "A 50")
ARDOUR.LuaAPI.usleep (300000)
print ("bypassed", weight.label, "a50", before, atOnce, valueOf (preset, "A 50"))
ARDOUR.LuaAPI.set_processor_param (preset:nth_plugin (0), bypass, 0)

-- Each track's outputs into a capture track of its own.
for _, trackName in ipairs ({ "Stereo", "Mono", "MonoStrict" }) do
    local source = Session:route_by_name (trackName)
    local capture = Session:new_audio_track (2, 2, nil, 1, "Capture " .. trackName, -1, ARDOUR.TrackMode.Normal, false):front ()
    source:output ():disconnect_all (nil)
    capture:input ():disconnect_all (nil)
    capture:output ():disconnect_all (nil)

    for c = 0, 1 do
        source:output ():audio (c):connect (capture:input ():audio (c):name ())
    end

    capture:to_track ():rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
end

local length = math.floor (seconds * Session:nominal_sample_rate ())
Session:maybe_enable_record (false)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)

while Session:transport_sample () < length do ARDOUR.LuaAPI.usleep (20000) end

Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)

while Session:transport_rolling () do ARDOUR.LuaAPI.usleep (20000) end

ARDOUR.LuaAPI.usleep (300000)
Session:save_state ("", false, false, false, false, false)
close_session ()
print ("done")
