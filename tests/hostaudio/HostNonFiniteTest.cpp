// Values that are no numbers, from the host: automation with a non-finite normalised
// value, state blobs that carry one, and sample rates no audio device has. Through
// the built .vst3 in JUCE's VST3 host; the sound must stay a number every time.

#include "support/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kalvex::test;

namespace
{
constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();

/** One second of a 440 Hz sine through the plug-in; the last block's output. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, double rate = 48000.0)
{
    juce::AudioBuffer<float> buffer (2, 48000);
    fillSine (buffer, 440.0, rate, 0.5f);
    processInBlocks (plugin, buffer, 512);

    juce::AudioBuffer<float> last (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        last.copyFrom (ch, 0, buffer, ch, buffer.getNumSamples() - 512, 512);

    return last;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;

    return true;
}

/** The "value" the plug-in's own state gives the parameter, as text. */
juce::String stateValue (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    const auto xml = pluginStateXml (plugin);

    if (xml == nullptr)
        return "(no state)";

    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == id)
            return child->getStringAttribute ("value", "(none)");

    return "(missing)";
}

/** Whether any PARAM of the plug-in's state holds a value that is no number. */
bool stateHasNonFinite (juce::AudioPluginInstance& plugin)
{
    const auto xml = pluginStateXml (plugin);

    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
        if (! std::isfinite (child->getStringAttribute ("value").getDoubleValue()))
            return true;

    return false;
}
} // namespace

TEST (HostNonFinite, AutomationWithANonFiniteValueIsRefused)
{
    struct Row
    {
        const char* name;
        const char* id;
        float before; // normalised, set first
        float request;
    };

    // Floats, a choice and a switch; NaN and both infinities. JUCE's VST3 wrapper
    // limits a normalised value to 0..1 before the plug-in sees it, which takes an
    // infinity to the range's end; a NaN reaches the parameter and is refused there.
    const Row rows[] { { "A 800", "a800", 0.75f, notANumber }, { "Input", "inTrim", 0.25f, inf },
                       { "Mix", "mix", 0.5f, -inf }, { "Preamp", "preamp", 1.0f, notANumber },
                       { "Bypass", "bypass", 1.0f, notANumber } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto plugin = loadHosted();
        ASSERT_NE (plugin, nullptr);
        auto* parameter = parameterNamed (*plugin, row.name);
        ASSERT_NE (parameter, nullptr);

        // Through the edit controller and through the audio path's parameter queue.
        parameter->setValue (row.before);
        render (*plugin);
        const auto kept = stateValue (*plugin, row.id);

        parameter->setValue (row.request);
        const auto sound = render (*plugin);

        EXPECT_TRUE (allFinite (sound));
        if (std::isnan (row.request))
        {
            EXPECT_EQ (stateValue (*plugin, row.id), kept);
        }
        EXPECT_FALSE (stateHasNonFinite (*plugin));
    }
}

TEST (HostNonFinite, AStateValueGivenTwiceIsRepairedToo)
{
    struct Row
    {
        const char* id;
        const char* values; // the attributes as the blob writes them
        const char* restored;
    };

    const Row rows[] { { "mix", "value=\"nan\" value=\"nan\"", "100.0" },
                       { "a800", "value=\"inf\" value=\"-inf\"", "0.0" },
                       { "inTrim", "value=\"3\" value=\"nan\"", "3" } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.values);
        auto plugin = loadHosted();
        ASSERT_NE (plugin, nullptr);

        const juce::String text = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KALVEX><PARAM id=\"")
                                + row.id + "\" " + row.values + "/></KALVEX>";
        juce::MemoryBlock blob;
        blob.append ("VC2!", 4);
        const auto size = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.getNumBytesAsUTF8() + 1);
        blob.append (&size, 4);
        blob.append (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);

        const auto state = hostStateFor (blob);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        pumpMessages (20);

        EXPECT_TRUE (allFinite (render (*plugin)));
        EXPECT_EQ (stateValue (*plugin, row.id), row.restored);
        EXPECT_FALSE (stateHasNonFinite (*plugin)) << "the next saved state carries no non-number";
    }
}

TEST (HostNonFinite, ASampleRateNoDeviceHasGivesSilenceUntilASaneOne)
{
    for (const auto rate : { (double) inf, (double) notANumber, 0.0, -48000.0, 1.0e8 })
    {
        SCOPED_TRACE (rate);
        auto plugin = loadHosted (rate, 512);
        ASSERT_NE (plugin, nullptr);

        const auto refused = render (*plugin);
        EXPECT_TRUE (allFinite (refused));
        EXPECT_EQ (refused.getMagnitude (0, 512), 0.0f) << "silence";

        plugin->releaseResources();
        plugin->prepareToPlay (48000.0, 512);
        const auto sane = render (*plugin);
        EXPECT_TRUE (allFinite (sane));
        EXPECT_NEAR (sineAmplitude (sane.getReadPointer (0), 512, 440.0, 48000.0), 0.5, 0.1);
    }
}
