-- Makes the test session: a stereo track, a mono track (one input, two outputs),
-- a mono track with strict I/O and a stereo track "Preset", each with KALVEX EQ
-- and its "A 800" set to the normalised value given.
-- Usage: ardour7-lua create_session.lua <session folder> <name> <A 800 value>

local dir, name, a800 = arg[1], arg[2], tonumber (arg[3])

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Silence")
backend:set_sample_rate (48000)
assert (AudioEngine:start (false) == 0, "the audio engine did not start")
assert (create_session (dir, name, 48000), "the session was not created")

local function addTrack (trackName, inputs, strictIo)
    local route = Session:new_audio_track (inputs, 2, nil, 1, trackName, -1, ARDOUR.TrackMode.Normal, true):front ()
    route:set_strict_io (strictIo)

    local proc = ARDOUR.LuaAPI.new_plugin (Session, "KALVEX EQ", ARDOUR.PluginType.VST3, "")
    assert (not proc:isnil (), "KALVEX EQ is not in Ardour's plug-in list")
    assert (route:add_processor_by_index (proc, 0, nil, true) == 0, "KALVEX EQ was not added to " .. trackName)

    local insert = proc:to_insert ()
    local plugin = insert:plugin (0)
    local index = -1

    for i = 0, plugin:parameter_count () - 1 do
        if plugin:parameter_label (i) == "A 800" then index = i end
    end

    assert (index >= 0, "no parameter \"A 800\"")
    assert (ARDOUR.LuaAPI.set_processor_param (proc, index, a800))

    print ("track", trackName, "in", insert:input_streams ():n_audio (), "out", insert:output_streams ():n_audio ())
end

addTrack ("Stereo", 2, false)
addTrack ("Mono", 1, false)
addTrack ("MonoStrict", 1, true)
addTrack ("Preset", 2, false)

Session:save_state ("", false, false, false, false, false)
close_session ()
print ("created")
