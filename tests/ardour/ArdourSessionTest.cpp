// KALVEX EQ in a real DAW: Ardour 7, driven headless by its Lua session tool.
//
// The built bundle is copied into the test's private HOME and scanned there by
// Ardour's own VST3 scanner. create_session.lua makes a session with a stereo
// track, a mono track (one input, two outputs), a mono track with strict I/O and
// a track "Preset", each with KALVEX EQ at "A 800" +6 dB. The test puts a tone of
// 50 Hz and 800 Hz on the first three as regions (the Lua tool cannot import, so
// the sources and regions are written into the session file) and turns the
// plug-in state of "Preset" into a user preset. play_session.lua reopens the
// session, chooses "Init" from Ardour's list of the plug-in's programs on
// "Preset" (then, with the plug-in bypassed, a factory preset), and records both outputs of the other three tracks through Ardour's
// own routing; the test measures both tones on every output.

#include "core/KalvexProcessor.h"
#include "support/HostedPlugin.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <thread>

using namespace kalvex::test;

namespace
{
constexpr double rate = 48000.0;
constexpr double regionStart = 0.5, regionSeconds = 2.0, recordSeconds = 3.0;
constexpr double measureFrom = 1.0; // one second from here: whole periods of both tones
const juce::String sessionName ("kalvex");

const juce::File scanner ("/usr/lib/ardour7/ardour-vst3-scanner");
const juce::File ardourLibraries ("/usr/lib/ardour7");

juce::File luaTool()
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
        if (juce::File::isAbsolutePath (folder))
            if (const auto tool = juce::File (folder).getChildFile ("ardour7-lua"); tool.existsAsFile())
                return tool;

    return {};
}

struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    juce::String output;
};

/** Runs a program with an argument list (no shell), collecting its output, for at
    most timeoutMs. */
ToolRun runTool (const juce::StringArray& arguments, int timeoutMs)
{
    ToolRun run;
    juce::ChildProcess process;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.output = "could not start " + arguments[0];
        return run;
    }

    juce::MemoryOutputStream output;
    std::thread reader ([&]
    {
        char buffer[4096];

        for (int n; (n = process.readProcessOutput (buffer, sizeof (buffer))) > 0;)
            output.write (buffer, (size_t) n);
    });

    run.finished = process.waitForProcessToFinish (timeoutMs);

    if (! run.finished)
        process.kill();

    reader.join();
    run.exitCode = run.finished ? (int) process.getExitCode() : -1;
    run.output = output.toString();
    return run;
}

/** The lines of a tool's output that begin with `word`, split at white space. */
std::vector<juce::StringArray> linesStartingWith (const juce::String& output, const juce::String& word)
{
    std::vector<juce::StringArray> lines;

    for (const auto& line : juce::StringArray::fromLines (output))
        if (const auto tokens = juce::StringArray::fromTokens (line, " \t", "\""); tokens[0] == word)
            lines.push_back (tokens);

    return lines;
}

//==============================================================================
/** The two-tone test signal of one channel. */
juce::AudioBuffer<float> twoTones (float amplitude, int numSamples)
{
    juce::AudioBuffer<float> tone (1, numSamples);

    for (int i = 0; i < numSamples; ++i)
        tone.setSample (0, i, (float) (amplitude * (std::sin (juce::MathConstants<double>::twoPi * 50.0 * i / rate)
                                                    + std::sin (juce::MathConstants<double>::twoPi * 800.0 * i / rate))));

    return tone;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 32, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;

    if (reader != nullptr)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    }

    return audio;
}

//==============================================================================
/** The session file, edited in memory the way the Lua tool cannot. */
class SessionFile
{
public:
    explicit SessionFile (const juce::File& fileToEdit) : file (fileToEdit), root (juce::parseXML (fileToEdit)) {}

    bool isValid() const { return root != nullptr && root->hasTagName ("Session"); }

    juce::XmlElement* route (const juce::String& name) const
    {
        if (auto* routes = root->getChildByName ("Routes"))
            return routes->getChildByAttribute ("name", name);

        return nullptr;
    }

    /** Adds one mono source per channel and a region of them on the track's playlist. */
    bool addRegion (const juce::String& trackName, const juce::StringArray& sourceFiles, double startSeconds, int numSamples)
    {
        auto* sources = root->getChildByName ("Sources");
        auto* regions = root->getChildByName ("Regions");
        auto* playlists = root->getChildByName ("Playlists");
        auto* track = route (trackName);

        if (sources == nullptr || regions == nullptr || playlists == nullptr || track == nullptr)
            return false;

        auto* playlist = playlists->getChildByAttribute ("id", track->getStringAttribute ("audio-playlist"));

        if (playlist == nullptr)
            return false;

        juce::StringArray sourceIds;

        for (const auto& name : sourceFiles)
        {
            auto* source = sources->createNewChildElement ("Source");
            source->setAttribute ("name", name);
            source->setAttribute ("type", "audio");
            source->setAttribute ("flags", "");
            source->setAttribute ("id", nextId());
            sourceIds.add (source->getStringAttribute ("id"));
            source->setAttribute ("captured-for", "");
            source->setAttribute ("channel", 0);
            source->setAttribute ("origin", "");
            source->setAttribute ("gain", 1);
        }

        regions->addChildElement (makeRegion (trackName, sourceIds, 0, numSamples, true));
        playlist->addChildElement (makeRegion (trackName, sourceIds, juce::roundToInt (startSeconds * rate), numSamples, false));
        return true;
    }

    /** The base64 <chunk> of the track's KALVEX EQ: Ardour's copy of the plug-in state. */
    juce::XmlElement* pluginChunk (const juce::String& trackName) const
    {
        if (auto* track = route (trackName))
            for (auto* processor : track->getChildWithTagNameIterator ("Processor"))
                if (processor->getStringAttribute ("type") == "vst3")
                    if (auto* vst3 = processor->getChildByName ("vst3"))
                        return vst3->getChildByName ("chunk");

        return nullptr;
    }

    bool save() const
    {
        juce::XmlElement::TextFormat format;
        format.lineWrapLength = 1 << 20;
        format.newLineChars = "\n";
        return root->writeTo (file, format);
    }

private:
    juce::String nextId()
    {
        const auto id = root->getIntAttribute ("id-counter") + 1;
        root->setAttribute ("id-counter", id);
        return juce::String (id);
    }

    juce::XmlElement* makeRegion (const juce::String& name, const juce::StringArray& sourceIds, int position, int length,
                                  bool wholeFile)
    {
        // Positions and lengths are in superclock ticks (282240000 per second); a
        // region's length carries its position after the "@".
        const auto ticks = [] (int samples) { return "a" + juce::String ((juce::int64) samples * (282240000 / (juce::int64) rate)); };

        auto* region = new juce::XmlElement ("Region");
        region->setAttribute ("name", name);

        for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>> {
                 { "muted", "0" }, { "opaque", "1" }, { "locked", "0" }, { "video-locked", "0" }, { "automatic", "0" },
                 { "whole-file", wholeFile ? "1" : "0" }, { "import", "0" }, { "external", "0" }, { "sync-marked", "0" },
                 { "left-of-split", "0" }, { "right-of-split", "0" }, { "hidden", "0" }, { "position-locked", "0" },
                 { "valid-transients", "0" }, { "start", "a0" } })
            region->setAttribute (key, value);

        region->setAttribute ("length", ticks (length) + "@" + ticks (position));

        for (const auto& [key, value] : std::initializer_list<std::pair<const char*, const char*>> {
                 { "sync-position", "a0" }, { "ancestral-start", "a0" }, { "ancestral-length", "a0@a0" }, { "stretch", "1" },
                 { "shift", "1" }, { "layering-index", "0" }, { "tags", "" }, { "contents", "0" }, { "envelope-active", "0" },
                 { "default-fade-in", "0" }, { "default-fade-out", "0" }, { "fade-in-active", "1" }, { "fade-out-active", "1" },
                 { "scale-amplitude", "1" } })
            region->setAttribute (key, value);

        region->setAttribute ("id", nextId());
        region->setAttribute ("type", "audio");
        region->setAttribute ("first-edit", "nothing");

        for (int c = 0; c < sourceIds.size(); ++c)
            region->setAttribute ("source-" + juce::String (c), sourceIds[c]);

        for (int c = 0; c < sourceIds.size(); ++c)
            region->setAttribute ("master-source-" + juce::String (c), sourceIds[c]);

        region->setAttribute ("channels", sourceIds.size());
        return region;
    }

    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
};

//==============================================================================
/** Ardour keeps a plug-in's state as a VST3 preset container: "VST3", a version,
    the class id, the offset of a chunk list, the chunks, then the list ("List", a
    count, and per chunk an id, an offset and a size). The component's chunk
    ("Comp") begins with our own state blob; the wrapper's data follows it. */
struct PluginChunk
{
    juce::MemoryBlock header;                                    // the first 40 bytes
    std::vector<std::pair<juce::String, juce::MemoryBlock>> chunks;

    static std::optional<PluginChunk> decode (const juce::String& base64)
    {
        juce::MemoryOutputStream bytes;

        if (! juce::Base64::convertFromBase64 (bytes, base64.trim()) || bytes.getDataSize() < 48)
            return {};

        const auto* data = static_cast<const char*> (bytes.getData());
        const auto size = (juce::int64) bytes.getDataSize();

        if (juce::String (data, 4) != "VST3")
            return {};

        const auto listOffset = (juce::int64) juce::ByteOrder::littleEndianInt64 (data + 40);

        if (listOffset + 8 > size || juce::String (data + listOffset, 4) != "List")
            return {};

        PluginChunk chunk;
        chunk.header.append (data, 40);
        const auto count = (int) juce::ByteOrder::littleEndianInt (data + listOffset + 4);

        for (int i = 0; i < count; ++i)
        {
            const auto* entry = data + listOffset + 8 + 20 * i;

            if (entry + 20 > data + size)
                return {};

            const auto offset = (juce::int64) juce::ByteOrder::littleEndianInt64 (entry + 4);
            const auto length = (juce::int64) juce::ByteOrder::littleEndianInt64 (entry + 12);

            if (offset < 0 || length < 0 || offset + length > size)
                return {};

            chunk.chunks.emplace_back (juce::String (entry, 4), juce::MemoryBlock (data + offset, (size_t) length));
        }

        return chunk;
    }

    juce::String encode() const
    {
        juce::MemoryOutputStream out;
        out.write (header.getData(), header.getSize());

        juce::int64 offset = 48, listOffset = offset;

        for (const auto& [id, block] : chunks)
            listOffset += (juce::int64) block.getSize();

        out.writeInt64 (listOffset);

        for (const auto& [id, block] : chunks)
            out.write (block.getData(), block.getSize());

        out.write ("List", 4);
        out.writeInt ((int) chunks.size());

        for (const auto& [id, block] : chunks)
        {
            out.write (id.toRawUTF8(), 4);
            out.writeInt64 (offset);
            out.writeInt64 ((juce::int64) block.getSize());
            offset += (juce::int64) block.getSize();
        }

        return juce::Base64::toBase64 (out.getData(), out.getDataSize());
    }

    juce::MemoryBlock* component()
    {
        for (auto& [id, block] : chunks)
            if (id == "Comp")
                return &block;

        return nullptr;
    }

    /** Our state as XML, from the blob at the start of the component's chunk. */
    std::unique_ptr<juce::XmlElement> state()
    {
        auto* block = component();
        return block != nullptr ? juce::AudioProcessor::getXmlFromBinary (block->getData(), (int) block->getSize()) : nullptr;
    }

    /** Replaces our blob at the start of the component's chunk, keeping what follows. */
    bool setState (const juce::XmlElement& xml)
    {
        auto* block = component();

        if (block == nullptr || block->getSize() < 8)
            return false;

        const auto oldSize = 8 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (block->getData()) + 4) + 1;

        if (oldSize > block->getSize())
            return false;

        juce::MemoryBlock replaced;
        juce::AudioProcessor::copyXmlToBinary (xml, replaced);
        replaced.append (static_cast<const char*> (block->getData()) + oldSize, block->getSize() - oldSize);
        *block = replaced;
        return true;
    }
};

//==============================================================================
class Ardour : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! luaTool().existsAsFile() || ! scanner.existsAsFile())
            GTEST_SKIP() << "Ardour 7 is not installed (no ardour7-lua on the PATH, or no " << scanner.getFullPathName()
                         << "): the real-DAW test needs Debian's package \"ardour\", which ./tools/test.sh installs";

        home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        sessionFolder = home.getChildFile ("session");
        installBundle();
    }

    /** The bundle in ~/.vst3, scanned by Ardour's scanner. */
    void installBundle()
    {
        const auto bundle = home.getChildFile (".vst3").getChildFile ("KALVEX EQ.vst3");
        ASSERT_TRUE (bundle.getParentDirectory().createDirectory());
        ASSERT_TRUE (vst3Bundle().copyDirectoryTo (bundle));

        // Ardour ignores a scan cache older than the module, and its cache keeps whole
        // seconds: a module copied within the current second could look newer.
        const auto past = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1);

        for (const auto& entry : juce::RangedDirectoryIterator (bundle, true, "*", juce::File::findFilesAndDirectories))
            entry.getFile().setLastModificationTime (past);

        const auto scan = runTool ({ "/usr/bin/env", "LD_LIBRARY_PATH=" + ardourLibraries.getFullPathName(),
                                     scanner.getFullPathName(), "-q", "-f", bundle.getFullPathName() },
                                   60000);
        ASSERT_TRUE (scan.finished && scan.exitCode == 0) << scan.output;

        const auto cacheFolder = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {}))
                                     .getChildFile ("ardour7/vst");
        ASSERT_FALSE (cacheFolder.findChildFiles (juce::File::findFiles, false, "*.v3i").isEmpty()) << scan.output;
    }

    ToolRun runScript (const juce::String& script, const juce::StringArray& arguments)
    {
        juce::StringArray command { luaTool().getFullPathName(),
                                    juce::File (KALVEX_SOURCE_DIR).getChildFile ("tests/ardour").getChildFile (script).getFullPathName() };
        command.addArray (arguments);
        return runTool (command, 120000);
    }

    juce::File audioFolder() const
    {
        for (const auto& folder : sessionFolder.getChildFile ("interchange").findChildFiles (juce::File::findDirectories, false))
            if (folder.getChildFile ("audiofiles").isDirectory())
                return folder.getChildFile ("audiofiles");

        return {};
    }

    juce::File home, sessionFolder;
};

/** The level in dB, relative to `reference`, of the hz component of one second of x. */
double levelDb (const juce::AudioBuffer<float>& x, int channel, double hz, double reference)
{
    const auto from = juce::roundToInt (measureFrom * rate);
    return 20.0 * std::log10 (sineAmplitude (x.getReadPointer (channel, from), (int) rate, hz, rate) / reference);
}
} // namespace

TEST_F (Ardour, StereoAndMonoTracksProcessAndTheSessionReopensWithItsSettings)
{
    // "A 800" at +6 dB and what the plug-in's own response says it gives.
    KalvexProcessor reference;
    reference.setRateAndBufferSizeDetails (rate, 512);
    reference.prepareToPlay (rate, 512);
    auto* a800 = reference.getParameterTree().getParameter ("a800");
    const auto boosted = a800->convertTo0to1 (6.0f);
    a800->setValueNotifyingHost (boosted);
    const auto expected50 = reference.getMagnitudeDb (0, 50.0), expected800 = reference.getMagnitudeDb (0, 800.0);

    const auto created = runScript ("create_session.lua", { sessionFolder.getFullPathName(), sessionName, juce::String (boosted) });
    ASSERT_TRUE (created.finished && created.output.contains ("created")) << created.output;

    // How Ardour configured the plug-in on each track: inputs and outputs.
    std::map<juce::String, juce::String> io;

    for (const auto& line : linesStartingWith (created.output, "track"))
        io[line[1]] = line[3] + "/" + line[5];

    EXPECT_EQ (io["Stereo"], "2/2");
    EXPECT_EQ (io["Mono"], "1/2");
    EXPECT_EQ (io["MonoStrict"], "1/1");

    // The tone on the three tracks, and a user preset on "Preset".
    SessionFile session (sessionFolder.getChildFile (sessionName + ".ardour"));
    ASSERT_TRUE (session.isValid());
    ASSERT_TRUE (audioFolder().isDirectory());

    const auto length = juce::roundToInt (regionSeconds * rate);
    ASSERT_TRUE (writeWav (audioFolder().getChildFile ("tone-0.1.wav"), twoTones (0.1f, length)));
    ASSERT_TRUE (writeWav (audioFolder().getChildFile ("tone-0.05.wav"), twoTones (0.05f, length)));

    ASSERT_TRUE (session.addRegion ("Stereo", { "tone-0.1.wav", "tone-0.05.wav" }, regionStart, length));
    ASSERT_TRUE (session.addRegion ("Mono", { "tone-0.1.wav" }, regionStart, length));
    ASSERT_TRUE (session.addRegion ("MonoStrict", { "tone-0.1.wav" }, regionStart, length));

    auto* chunkElement = session.pluginChunk ("Preset");
    ASSERT_NE (chunkElement, nullptr);
    auto chunk = PluginChunk::decode (chunkElement->getAllSubText());
    ASSERT_TRUE (chunk.has_value()) << "Ardour's plug-in state is not a VST3 preset container";
    auto state = chunk->state();
    ASSERT_NE (state, nullptr);
    ASSERT_EQ (state->getStringAttribute ("presetName"), "Init");
    state->setAttribute ("presetName", "My Song");
    state->setAttribute ("presetBank", "user");
    ASSERT_TRUE (chunk->setState (*state));
    chunkElement->deleteAllTextElements();
    chunkElement->addTextElement (chunk->encode());

    ASSERT_TRUE (session.save());

    // Reopen, choose "Init" on "Preset", record the three tracks.
    const auto played = runScript ("play_session.lua", { sessionFolder.getFullPathName(), sessionName, juce::String (recordSeconds) });
    ASSERT_TRUE (played.finished && played.output.contains ("done")) << played.output;

    // The setting came back with the session.
    for (const auto& line : linesStartingWith (played.output, "reopened"))
        EXPECT_NEAR (line[3].getFloatValue(), boosted, 1.0e-5f) << line.joinIntoString (" ");

    EXPECT_EQ (linesStartingWith (played.output, "reopened").size(), 4u) << played.output;

    // "Init" from Ardour's program list replaced the user preset, while audio ran:
    // Ardour holds its values as soon as its load returns (the plug-in faded to
    // silence and switched inside Ardour's call), and still later.
    const auto program = linesStartingWith (played.output, "program");
    ASSERT_EQ (program.size(), 1u) << played.output;
    EXPECT_EQ (program[0][1], "Init");
    EXPECT_NEAR (program[0][3].getFloatValue(), boosted, 1.0e-5f);
    EXPECT_NEAR (program[0][4].getFloatValue(), a800->convertTo0to1 (0.0f), 1.0e-5f) << "not at once";
    EXPECT_NEAR (program[0][5].getFloatValue(), a800->convertTo0to1 (0.0f), 1.0e-5f) << "\"Init\" did not load";

    // The same with the plug-in bypassed, a factory preset ("A 50" +3 dB).
    auto* a50 = reference.getParameterTree().getParameter ("a50");
    const auto bypassed = linesStartingWith (played.output, "bypassed");
    ASSERT_EQ (bypassed.size(), 1u) << played.output;
    EXPECT_NEAR (bypassed[0][bypassed[0].size() - 3].getFloatValue(), a50->convertTo0to1 (0.0f), 1.0e-5f) << bypassed[0].joinIntoString (" ");
    EXPECT_NEAR (bypassed[0][bypassed[0].size() - 2].getFloatValue(), a50->convertTo0to1 (3.0f), 1.0e-5f) << "not at once";
    EXPECT_NEAR (bypassed[0][bypassed[0].size() - 1].getFloatValue(), a50->convertTo0to1 (3.0f), 1.0e-5f);

    SessionFile saved (sessionFolder.getChildFile (sessionName + ".ardour"));
    ASSERT_TRUE (saved.isValid());
    ASSERT_NE (saved.pluginChunk ("Preset"), nullptr);
    auto savedChunk = PluginChunk::decode (saved.pluginChunk ("Preset")->getAllSubText());
    ASSERT_TRUE (savedChunk.has_value());
    const auto savedState = savedChunk->state();
    ASSERT_NE (savedState, nullptr);
    EXPECT_EQ (savedState->getStringAttribute ("presetName"), "Drum Bus Weight");
    EXPECT_EQ (savedState->getStringAttribute ("presetBank"), "factory");

    // Both outputs of every track: the tone boosted at 800 Hz, untouched at 50 Hz.
    struct Output
    {
        const char* track;
        int channel;
        double inputAmplitude;
        double routingDb; // Ardour's panner: a single channel into two outputs is -3 dB
    };

    const Output outputs[] {
        { "Stereo", 0, 0.1, 0.0 }, { "Stereo", 1, 0.05, 0.0 },
        { "Mono", 0, 0.1, 0.0 }, { "Mono", 1, 0.1, 0.0 },              // the plug-in's second output: a copy
        { "MonoStrict", 0, 0.1, -3.01 }, { "MonoStrict", 1, 0.1, -3.01 },
    };

    for (const auto& o : outputs)
    {
        SCOPED_TRACE (juce::String (o.track) + " output " + juce::String (o.channel + 1));
        const auto side = o.channel == 0 ? "%L" : "%R";
        const auto files = audioFolder().findChildFiles (juce::File::findFiles, false, "*Capture " + juce::String (o.track) + "-*" + side + ".wav");
        ASSERT_EQ (files.size(), 1) << "no recording";

        const auto recorded = readWav (files.getFirst());
        ASSERT_GE (recorded.getNumSamples(), juce::roundToInt ((measureFrom + 1.0) * rate));

        EXPECT_NEAR (levelDb (recorded, 0, 800.0, o.inputAmplitude), expected800 + o.routingDb, 0.1);
        EXPECT_NEAR (levelDb (recorded, 0, 50.0, o.inputAmplitude), expected50 + o.routingDb, 0.1);
    }

    EXPECT_NEAR (expected800, 6.0, 0.1);
    EXPECT_NEAR (expected50, 0.0, 0.1);
}
