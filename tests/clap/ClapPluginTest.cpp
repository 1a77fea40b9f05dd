// What a CLAP host sees of the built KALVEX EQ.clap: the entry point, the factory
// and its descriptor, the parameters (the VST3's, one for one), the ports, the
// sound (sample for sample the VST3's), the state and MIDI learn through the note
// port. Skipped when the build made no .clap.

#include "support/HostedPlugin.h"

#include <gtest/gtest.h>

#ifndef KALVEX_CLAP_FILE

// Drives the plug-in through ClapInstance and holds its answers against fixed values, or against
// the VST3 or a processor run beside it. Without KALVEX_CLAP_FILE only this one test is compiled,
// so the run shows a skip instead of nothing. With it, parameter and MIDI events are queued first
// and reach the plug-in with the next process() call; pump() or waitFor() then lets its timers and
// callbacks run before results are read. No instance is shared between tests, but rows inside a
// test may share one and so depend on their order. expectNoMisbehaviour fails a test when the host
// has collected a warning.
TEST (ClapPlugin, Built)
{
    GTEST_SKIP() << "KALVEX EQ.clap was not built: configure with KALVEX_CLAP_JUCE_EXTENSIONS_DIR "
                    "pointing at clap-juce-extensions to build and test it";
}

#else

#include "ClapHost.h"

#include "online/Diagnostics.h"
#include "core/KalvexProcessor.h"

#include <cmath>
#include <set>

using namespace kalvex::test;

namespace
{
/** One setting by display name, as a plain value within [minimum, maximum]; both
    hosts send the same normalised value. */
struct Setting
{
    const char* name;
    float plain, minimum, maximum;

    // Maps the plain value linearly onto 0 to 1: -4.5 in -8 to 8 gives 3.5 / 16 = 0.21875, and
    // step 2 of a 0 to 4 choice gives 0.5. The maximum must differ from the minimum, or this
    // divides by zero.
    float normalised() const { return (plain - minimum) / (maximum - minimum); }
};

// Walks the descriptor's null-terminated list in its own order; a null list gives an empty array.
// The caller compares whole arrays, so the order of the features counts too.
juce::StringArray featuresOf (const clap_plugin_descriptor& d)
{
    juce::StringArray features;
    for (auto* f = d.features; f != nullptr && *f != nullptr; ++f)
        features.add (*f);
    return features;
}

juce::String versionText (clap_version v)
{
    return juce::String (v.major) + "." + juce::String (v.minor) + "." + juce::String (v.revision);
}

/** Renders the input through the CLAP and through the VST3 with the same settings. */
std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> renderBoth (const std::vector<Setting>& settings,
                                                                         const juce::AudioBuffer<float>& input)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    // Both renders work in place on copies, so the caller's input stays as the reference for what
    // the settings changed.
    juce::AudioBuffer<float> fromClap (input), fromVst3 (input);

    ClapInstance clap;
    EXPECT_NE (clap.plugin(), nullptr);
    auto vst3 = loadHosted (rate, block);
    EXPECT_NE (vst3, nullptr);

    // A function that returns a value cannot use ASSERT, so a failed load returns two empty
    // buffers. The caller must check the length before it reads samples.
    if (clap.plugin() == nullptr || vst3 == nullptr)
        return {};

    for (const auto& s : settings)
    {
        const auto info = clap.parameterNamed (s.name);
        auto* p = parameterNamed (*vst3, s.name);
        EXPECT_TRUE (info.has_value() && p != nullptr) << s.name;

        if (info.has_value() && p != nullptr)
        {
            // The CLAP value waits in the queue and arrives as an event in the first block, while
            // the VST3 parameter is set directly here. Both happen before either plug-in processes
            // a sample.
            clap.queueParameter (info->id, s.normalised());
            setPlainValue (*p, s.plain, s.minimum, s.maximum);
        }
    }

    EXPECT_TRUE (clap.activate (rate, block));
    clap.process (fromClap, block);
    processInBlocks (*vst3, fromVst3, block);
    return { fromClap, fromVst3 };
}

// Channels count from 1 here and from 0 in the status byte: channel 16 gives 0xB0 | 15 = 0xBF. The
// message sits at sample 17 of a silent 256-sample block, so it does not rely on falling at the
// block's start.
void sendController (ClapInstance& clap, int channel, int controller, int value)
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    clap.queueMidi (17, (uint8_t) (0xB0 | (channel - 1)), (uint8_t) controller, (uint8_t) value);
    clap.process (buffer, 256);
}

void expectNoMisbehaviour (const ClapInstance& clap)
{
    EXPECT_TRUE (clap.logged().isEmpty()) << clap.logged().joinIntoString ("\n");
}
} // namespace

//==============================================================================
TEST (ClapPlugin, EntryFactoryAndDescriptor)
{
    const auto& library = ClapLibrary::get();
    // The entry and factory pointers are usable only when the error is empty, so this has to stop
    // the test before they are dereferenced.
    ASSERT_TRUE (library.error().isEmpty()) << library.error();
    EXPECT_EQ (versionText (library.entry()->clap_version), "1.2.7");

    auto* factory = library.factory();
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);

    const auto* d = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (versionText (d->clap_version), "1.2.7");
    EXPECT_STREQ (d->id, "com.velkdsp.kalvex");
    EXPECT_STREQ (d->name, "KALVEX EQ");
    EXPECT_STREQ (d->vendor, "Velk DSP");
    EXPECT_STREQ (d->version, "1.1.3");
    EXPECT_STREQ (d->description, "7-Band Passive EQ");
    EXPECT_STREQ (d->url, "");
    EXPECT_STREQ (d->manual_url, "");
    EXPECT_STREQ (d->support_url, "");
    EXPECT_EQ (featuresOf (*d), juce::StringArray ({ "audio-effect", "equalizer", "stereo" }));

    // Only our own identifier makes a plug-in.
    ClapInstance stranger ("com.velkdsp.other");
    // An unknown identifier must leave the instance without a plug-in.
    EXPECT_EQ (stranger.plugin(), nullptr);

    // Deleted before the instance is created, so the load line looked for below cannot be left
    // over from an earlier one.
    velk::diag::logFile().deleteFile();
    ClapInstance clap;
    ASSERT_NE (clap.plugin(), nullptr);
    EXPECT_STREQ (clap.plugin()->desc->id, "com.velkdsp.kalvex");
    expectNoMisbehaviour (clap);

    // The plug-in names its format as the CLAP wrapper runs it (the log's load line).
    EXPECT_TRUE (velk::diag::logFile().loadFileAsString().contains ("Loaded: KALVEX 1.1.3 (CLAP) in "))
        << velk::diag::logFile().loadFileAsString();
}

TEST (ClapPlugin, TheVst3sParametersOneForOne)
{
    ClapInstance clap;
    ASSERT_NE (clap.plugin(), nullptr);
    auto vst3 = loadHosted();
    ASSERT_NE (vst3, nullptr);

    const auto params = clap.parameters();
    // The counts are checked before the loop because parameters are paired by position. The VST3
    // may list more than 45; those beyond the CLAP's are not compared.
    ASSERT_EQ (params.size(), 45u);
    ASSERT_GE (vst3->getParameters().size(), 45);

    std::set<clap_id> ids;
    // Only these five may carry the stepped flag. A choice with a few positions, such as "HPF" or
    // "Oversampling", is expected without it.
    const juce::StringArray switches { "EQ In", "Bypass", "Step", "Auto-gain", "Delta" };

    for (size_t i = 0; i < params.size(); ++i)
    {
        const auto& info = params[i];
        auto* theirs = vst3->getParameters()[(int) i];
        const auto name = juce::String::fromUTF8 (info.name);
        SCOPED_TRACE (name);

        ids.insert (info.id);
        EXPECT_EQ (name, theirs->getName (1024));

        // Both formats show the host the normalised range and the same texts along it.
        EXPECT_EQ (info.min_value, 0.0);
        EXPECT_EQ (info.max_value, 1.0);
        // CLAP carries doubles and the VST3 side floats, so the comparison is made in float with a
        // few units of rounding allowed.
        EXPECT_FLOAT_EQ ((float) info.default_value, theirs->getDefaultValue());
        EXPECT_FLOAT_EQ ((float) clap.value (info.id), theirs->getValue());
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, switches.contains (name));

        // Both ends, the default and two points between are enough to show a differing range,
        // curve or rounding in the texts.
        for (float v : { 0.0f, 0.25f, (float) info.default_value, 0.6f, 1.0f })
            EXPECT_EQ (clap.text (info.id, v), theirs->getText (v, 1024)) << v;
    }

    // A set drops duplicates, so 45 entries mean that no two parameters share an identifier.
    EXPECT_EQ (ids.size(), 45u);

    // Typed values come back through the parameter's own parser.
    auto* paramsExtension = clap.extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    const auto drive = clap.parameterNamed ("Drive");
    ASSERT_TRUE (drive.has_value());
    // Starts outside the normalised range, so a call that returns true without writing a value
    // still fails the check below.
    double typed = -1.0;
    ASSERT_TRUE (paramsExtension->text_to_value (clap.plugin(), drive->id, "3.5 dB", &typed));
    // The parser answers with a normalised value: 3.5 dB in -12 to 12 is 15.5 / 24, about 0.6458.
    EXPECT_NEAR (typed, (3.5 + 12.0) / 24.0, 1e-6);
    expectNoMisbehaviour (clap);
}

TEST (ClapPlugin, PortsLatencyAndTail)
{
    ClapInstance clap;
    ASSERT_NE (clap.plugin(), nullptr);

    auto* audio = clap.extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (audio, nullptr);
    ASSERT_EQ (audio->count (clap.plugin(), true), 1u);
    ASSERT_EQ (audio->count (clap.plugin(), false), 1u);

    clap_audio_port_info in {}, out {};
    ASSERT_TRUE (audio->get (clap.plugin(), 0, true, &in));
    ASSERT_TRUE (audio->get (clap.plugin(), 0, false, &out));

    for (const auto* port : { &in, &out })
    {
        EXPECT_EQ (port->channel_count, 2u);
        EXPECT_STREQ (port->port_type, CLAP_PORT_STEREO);
        EXPECT_NE (port->flags & CLAP_AUDIO_PORT_IS_MAIN, 0u);
        EXPECT_EQ (port->flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS, 0u);
    }

    EXPECT_STREQ (in.name, "Input");
    EXPECT_STREQ (out.name, "Output");
    // Each port names the other as its pair, which tells the host it may use one buffer for both
    // input and output.
    EXPECT_EQ (in.in_place_pair, out.id);
    EXPECT_EQ (out.in_place_pair, in.id);

    // MIDI comes in through one note port; nothing goes out.
    auto* notes = clap.extension<clap_plugin_note_ports> (CLAP_EXT_NOTE_PORTS);
    ASSERT_NE (notes, nullptr);
    ASSERT_EQ (notes->count (clap.plugin(), true), 1u);
    EXPECT_EQ (notes->count (clap.plugin(), false), 0u);
    clap_note_port_info note {};
    ASSERT_TRUE (notes->get (clap.plugin(), 0, true, &note));
    EXPECT_NE (note.supported_dialects & CLAP_NOTE_DIALECT_MIDI, 0u);

    // CLAP allows the latency to be queried only while the plug-in is being activated or is
    // active, so activation comes first.
    ASSERT_TRUE (clap.activate (48000.0, 512));
    auto* latency = clap.extension<clap_plugin_latency> (CLAP_EXT_LATENCY);
    ASSERT_NE (latency, nullptr);
    EXPECT_EQ (latency->get (clap.plugin()), 0u);
    auto* tail = clap.extension<clap_plugin_tail> (CLAP_EXT_TAIL);
    ASSERT_NE (tail, nullptr);
    EXPECT_EQ (tail->get (clap.plugin()), 0u);
    expectNoMisbehaviour (clap);
}

TEST (ClapPlugin, SoundsLikeTheVst3SampleForSample)
{
    constexpr double rate = 48000.0;

    struct Case
    {
        // The sine flag picks the input signal and turns on the gain check, which needs a single
        // known frequency.
        const char* what;
        std::vector<Setting> settings;
        bool sine;
    };

    const Case cases[] {
        { "sine at a boosted band",
          { { "A 800", 6.0f, -8.0f, 8.0f }, { "Preamp", 0.0f, 0.0f, 2.0f }, { "Oversampling", 0.0f, 0.0f, 2.0f } },
          true },
        { "noise through everything",
          { { "A 50", 5.0f, -8.0f, 8.0f }, { "A 2k", -4.5f, -8.0f, 8.0f }, { "A 12.5k", 7.0f, -8.0f, 8.0f },
            { "A 320 Shape", 0.0f, 0.0f, 2.0f }, { "B 130", -6.0f, -8.0f, 8.0f }, { "Stereo", 2.0f, 0.0f, 2.0f },
            { "Preamp", 2.0f, 0.0f, 2.0f }, { "Drive", 6.0f, -12.0f, 12.0f }, { "HPF", 2.0f, 0.0f, 4.0f },
            { "LPF", 3.0f, 0.0f, 4.0f }, { "Mix", 70.0f, 0.0f, 100.0f }, { "Tolerance", 40.0f, 0.0f, 100.0f },
            { "Focus", 30.0f, 0.0f, 100.0f }, { "Auto-gain", 1.0f, 0.0f, 1.0f }, { "Oversampling", 2.0f, 0.0f, 2.0f } },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // 28800 samples of sine or 12000 of noise. Neither is a multiple of 512, so the CLAP
        // render also ends on a short block.
        juce::AudioBuffer<float> input (2, c.sine ? (int) (0.6 * rate) : (int) (0.25 * rate));
        if (c.sine)
        {
            fillSine (input, 800.0, rate, 0.05f);
        }
        else
        {
            // The fixed seed gives the same noise on each run, between -0.5 and 0.5.
            juce::Random random (1234);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    input.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
        }

        const auto [clap, vst3] = renderBoth (c.settings, input);
        // Stops here when renderBoth returned empty buffers; the loops below would otherwise read
        // past their end.
        ASSERT_EQ (clap.getNumSamples(), input.getNumSamples());

        // Two peaks over both channels: how far the formats differ, and how far the CLAP moved
        // from the input. Without the second, two plug-ins that ignored their settings would agree
        // and pass.
        double largestDifference = 0.0, changed = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                largestDifference = std::max (largestDifference, (double) std::abs (clap.getSample (ch, i) - vst3.getSample (ch, i)));
                changed = std::max (changed, (double) std::abs (clap.getSample (ch, i) - input.getSample (ch, i)));
            }

        EXPECT_LE (largestDifference, 1e-6);
        EXPECT_GT (changed, 0.01); // the settings took effect

        if (c.sine)
        {
            // Skips the first 19200 samples so that the filters settle, then measures 9600, which
            // end exactly at the buffer's last sample. At 60 samples a cycle that is 160 whole
            // cycles of 800 Hz.
            const auto settle = (int) (0.4 * rate), window = (int) (0.2 * rate);
            // Gain relative to the input amplitude of 0.05: a measured 0.1 would be about 6 dB.
            const auto gainDb = [&] (const juce::AudioBuffer<float>& b)
            { return 20.0 * std::log10 (sineAmplitude (b.getReadPointer (0, settle), window, 800.0, rate) / 0.05); };

            // The band is set to +6 dB; the bound only shows that the boost is there, and the next
            // check compares the formats closely.
            EXPECT_GT (gainDb (clap), 4.0);
            EXPECT_NEAR (gainDb (clap), gainDb (vst3), 1e-4);
        }
    }
}

TEST (ClapPlugin, StateSavedUnderClapRestoresUnderClap)
{
    const std::vector<Setting> settings { { "A 800", 5.5f, -8.0f, 8.0f },
                                          { "Mix", 40.0f, 0.0f, 100.0f },
                                          { "HPF", 3.0f, 0.0f, 4.0f },
                                          { "B 5k Shape", 2.0f, 0.0f, 2.0f } };
    // "A 50" and "Preamp" are not among the settings, so their rows show that untouched parameters
    // come back at their defaults.
    const std::pair<const char*, const char*> expected[] {
        { "A 800", "+5.5" }, { "Mix", "40 %" }, { "HPF", "80 Hz" }, { "B 5k Shape", "Tight" }, { "A 50", "0.0" }, { "Preamp", "Clean" },
    };

    // Lives outside the block below, so the first instance is destroyed before the second one
    // loads and only these bytes connect the two.
    juce::MemoryBlock state;
    {
        ClapInstance clap;
        ASSERT_NE (clap.plugin(), nullptr);
        ASSERT_TRUE (clap.activate (48000.0, 512));

        // Automation from the host, in a block.
        for (const auto& s : settings)
            clap.queueParameter (clap.parameterNamed (s.name)->id, s.normalised());
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        clap.process (buffer, 512);
        clap.pump (50);

        const auto saved = clap.saveState();
        ASSERT_TRUE (saved.has_value());
        state = *saved;
        expectNoMisbehaviour (clap);
    }

    // The stream holds the plug-in's own blob, unwrapped.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    // getXmlFromBinary returns null unless the data begins with JUCE's own header, so bytes added
    // in front by a wrapper would fail here.
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "KALVEX");
    // The blob stores the plain value in dB, not the normalised 13.5 / 16 = 0.84375 that was sent.
    // Both are exact in binary, so an exact comparison holds.
    EXPECT_EQ (xml->getChildByAttribute ("id", "a800")->getDoubleAttribute ("value"), 5.5);

    ClapInstance fresh;
    ASSERT_NE (fresh.plugin(), nullptr);
    // This instance is never activated: a state has to load, show its texts and save again without
    // audio running.
    ASSERT_TRUE (fresh.loadState (state));
    fresh.pump (50);

    for (const auto& [name, text] : expected)
        EXPECT_EQ (fresh.currentText (name), text) << name;

    // Saved again, it is the same blob.
    const auto again = fresh.saveState();
    ASSERT_TRUE (again.has_value());
    EXPECT_EQ (*again, state);

    expectNoMisbehaviour (fresh);
}

TEST (ClapPlugin, ALearnedControllerDrivesItsParameterThroughTheNotePort)
{
    // Learn "a12k" in-process (only the plug-in's editor can start a learn), then
    // hand the binding to the CLAP as a host restores a session.
    juce::MemoryBlock learned;
    {
        KalvexProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        // The learn must be armed before the block that carries the controller, and the state
        // taken after it, or the saved session holds no binding.
        processor.getPlatform().midiLearn().startLearn ("a12k");
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (10, 74, 64), 17);
        processor.processBlock (buffer, midi);
        processor.getStateInformation (learned);
    }

    ClapInstance clap;
    ASSERT_NE (clap.plugin(), nullptr);
    ASSERT_TRUE (clap.loadState (learned));
    ASSERT_TRUE (clap.activate (48000.0, 256));

    const auto a12k = clap.parameterNamed ("A 12.5k");
    ASSERT_TRUE (a12k.has_value());

    struct Case
    {
        int channel, controller, value;
        const char* expected;
        double normalised;
    };

    // The rows run in order on one instance. The third and fourth expect -8.0 because the second
    // left it there. The learn used channel 10, so channels 1, 16 and 3 show that the binding
    // ignores the channel.
    const Case cases[] {
        { 1, 74, 127, "+8.0", 1.0 },
        { 16, 74, 0, "-8.0", 0.0 },   // any channel
        { 1, 121, 127, "-8.0", 0.0 }, // reset all controllers: nothing moves
        { 1, 75, 127, "-8.0", 0.0 },  // an unbound controller
        { 3, 74, 127, "+8.0", 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.controller) + " = " + juce::String (c.value));
        sendController (clap, c.channel, c.controller, c.value);

        // Set by the plug-in's timer on the host's main thread, then reported to the host.
        EXPECT_TRUE (clap.waitFor ([&] { return clap.currentText ("A 12.5k") == c.expected; }, 2000));
        EXPECT_TRUE (clap.waitFor ([&] { return clap.reportedValue (a12k->id) == c.normalised; }, 2000));

        // For rows where nothing should move, the waits above succeed at once. This gives a wrong
        // change time to arrive before the value is checked again.
        clap.pump (80);
        EXPECT_EQ (clap.currentText ("A 12.5k"), c.expected);
    }

    // Each change came inside a gesture, as a host needs for recording automation.
    EXPECT_GE (clap.reportedGestures (a12k->id), 6);
    // Three rows move the parameter and each move needs a begin and an end, hence at least 6. An
    // odd total would mean a gesture left open.
    EXPECT_EQ (clap.reportedGestures (a12k->id) % 2, 0);

    const auto state = clap.saveState();
    ASSERT_TRUE (state.has_value());
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state->getData(), (int) state->getSize());
    ASSERT_NE (xml, nullptr);
    // The binding holds a controller and a parameter but no channel, and the other controllers
    // sent above have added nothing.
    EXPECT_EQ (xml->getChildByName ("MIDI")->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<MIDI><CC cc=\"74\" param=\"a12k\"/></MIDI>");
    expectNoMisbehaviour (clap);
}

TEST (ClapPlugin, AutomationThatIsNoNumberIsRefused)
{
    ClapInstance clap;
    ASSERT_NE (clap.plugin(), nullptr);
    ASSERT_TRUE (clap.activate (48000.0, 512));

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // The rows share one instance, so lasting damage from one bad value also shows in the rows
    // after it.
    const std::pair<const char*, double> rows[] { { "Mix", nan }, { "Input", nan }, { "A 800", inf }, { "Bypass", nan } };

    for (const auto& [name, request] : rows)
    {
        SCOPED_TRACE (name);
        const auto info = clap.parameterNamed (name);
        ASSERT_TRUE (info.has_value());
        const auto before = clap.value (info->id);

        clap.queueParameter (info->id, request);
        // Two blocks of 512: the bad value arrives in the first, and the second shows whether it
        // lingers in the processing. The sine keeps the signal path busy.
        juce::AudioBuffer<float> buffer (2, 1024);
        fillSine (buffer, 440.0, 48000.0, 0.5f);
        clap.process (buffer, 512);
        clap.pump (20);

        EXPECT_TRUE (std::isfinite (clap.value (info->id)));
        // Infinity may still move the parameter as long as the result is finite; a NaN has to
        // leave the value exactly as it was.
        if (std::isnan (request))
        {
            EXPECT_EQ (clap.value (info->id), before);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    expectNoMisbehaviour (clap);
}

#endif
