// What a listener hears when the host changes the program while audio plays: the
// built plug-in rendered in real time with 64-sample blocks at 48 kHz.

#include "support/HostedPlugin.h"

#include "core/factory/FactoryPresets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace kalvex::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 64;
constexpr int period = 48;          // a 1 kHz sine repeats every 48 samples at 48 kHz
constexpr int requestBlock = 150;   // the program change is asked for before this block
constexpr int requestSample = requestBlock * blockSize;

juce::AudioBuffer<float> steadySine (double seconds)
{
    juce::AudioBuffer<float> buffer (2, (int) (seconds * rate));

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * i / period + 0.3));

    return buffer;
}

/** The output's level relative to a steady stretch of it, per sample: the sample
    divided by the same phase of the reference period. Samples where the reference is
    small carry no information and get no estimate. */
struct Envelope
{
    const float* out;
    int size;

    std::optional<float> gainAt (int n, int referenceStart) const
    {
        const auto ref = out[referenceStart + ((n - referenceStart) % period + period) % period];
        if (std::abs (ref) < 0.2f)
            return std::nullopt;
        return out[n] / ref;
    }

    /** The longest run of exact zeros from `from` on: {start, length}. */
    std::pair<int, int> longestSilence (int from) const
    {
        std::pair<int, int> best { -1, 0 };

        for (int i = from; i < size;)
        {
            if (out[i] != 0.0f)
            {
                ++i;
                continue;
            }

            int j = i;
            while (j < size && out[j] == 0.0f)
                ++j;

            if (j - i > best.second)
                best = { i, j - i };

            i = j;
        }

        return best;
    }

    /** The RMS of one period starting at n. */
    float periodRms (int n) const
    {
        double sum = 0.0;
        for (int i = n; i < n + period; ++i)
            sum += (double) out[i] * out[i];
        return (float) std::sqrt (sum / period);
    }

    /** The lowest one-period level from `from` on, relative to the lower of the steady
        levels before the request and at the end. Phase-independent, so a preset that
        reshapes the sound but does not fade does not count as a dip. */
    float lowestGain (int from) const
    {
        const auto reference = std::min (periodRms (requestSample - 10 * period), periodRms (size - 2 * period));
        float lowest = 10.0f;

        for (int n = from; n + period <= size; ++n)
            lowest = std::min (lowest, periodRms (n) / reference);

        return lowest;
    }
};

class HostSwitchFade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = loadHosted (rate, blockSize);
        ASSERT_NE (plugin, nullptr);
    }

    /** 0.6 s of sine in real time on an audio thread of its own; the host's thread
        (this one) changes the program as the render reaches block 150, and its call
        may take as long as the plug-in's fade to silence. */
    juce::AudioBuffer<float> renderWithProgramChange (int program)
    {
        std::atomic<bool> reached { false };
        juce::AudioBuffer<float> output;

        std::thread audio ([&]
        {
            output = renderInRealTime (*plugin, steadySine (0.6), blockSize, rate, [&] (int block, juce::MidiBuffer&)
            {
                if (block == requestBlock)
                    reached = true;
            });
        });

        while (! reached)
            std::this_thread::sleep_for (std::chrono::microseconds (100));

        plugin->setCurrentProgram (program);
        audio.join();
        return output;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (HostSwitchFade, AProgramThatChangesParametersFadesOutHoldsAndFadesIn)
{
    const auto output = renderWithProgramChange (1); // "Vocal Air"
    EXPECT_TRUE (waitFor ([&] { return pluginStateXml (*plugin)->getStringAttribute ("presetName") == "Vocal Air"; }));

    const Envelope env { output.getReadPointer (0), output.getNumSamples() };
    const auto [silenceStart, silenceLength] = env.longestSilence (requestSample);
    ASSERT_GT (silenceStart, requestSample) << "the output must go silent";

    // Silent through the switch and the 20 ms hold, but far from the 0.25 s give-up.
    EXPECT_GE (silenceLength, 960);
    EXPECT_LT (silenceLength, (int) (0.2 * rate));

    // Fade out: from where the level first drops (below 99.5 %) to silence, about 5 ms.
    int fadeStart = -1;
    for (int n = requestSample; n < silenceStart && fadeStart < 0; ++n)
        if (const auto g = env.gainAt (n, requestSample - 10 * period); g && *g < 0.995f)
            fadeStart = n;

    ASSERT_GE (fadeStart, 0);
    EXPECT_NEAR ((silenceStart - fadeStart) / rate * 1000.0, 4.8, 0.5) << "ms of fade out";

    for (int n = requestSample; n < fadeStart; ++n)
        ASSERT_GT (std::abs (output.getSample (0, n)), 0.0f);

    // Fade in: from the end of the silence until the level is back (90 %), about 8 of the 10 ms.
    const auto silenceEnd = silenceStart + silenceLength;
    const auto steadyAfter = output.getNumSamples() - 10 * period;
    int back = -1;

    for (int n = silenceEnd; n < steadyAfter && back < 0; ++n)
        if (const auto g = env.gainAt (n, steadyAfter); g && *g >= 0.9f)
            back = n;

    ASSERT_GE (back, 0);
    EXPECT_NEAR ((back - silenceEnd) / rate * 1000.0, 8.0, 1.5) << "ms of fade in";

    // And nowhere else: before the request the audio is untouched.
    EXPECT_EQ (env.longestSilence (0).first, silenceStart);
}

TEST_F (HostSwitchFade, NoFadeWhenNothingChangesOfflineOrBypassed)
{
    const auto& row = kalvex::factoryPresets()[13]; // "Kick Thump": a50 4, a320 -3, a2k 2

    struct Case
    {
        const char* what;
        std::function<void (juce::AudioPluginInstance&)> setUp;
        int program;
    };

    const Case cases[] {
        { "a program whose values are already set", [&] (auto& p)
          {
              setPlainValue (*parameterNamed (p, "A 50"), 4.0f, -8.0f, 8.0f);
              setPlainValue (*parameterNamed (p, "A 320"), -3.0f, -8.0f, 8.0f);
              setPlainValue (*parameterNamed (p, "A 2k"), 2.0f, -8.0f, 8.0f);
          }, 13 },
        { "an offline render", [] (auto& p)
          {
              p.setNonRealtime (true);
              p.releaseResources();
              p.prepareToPlay (rate, blockSize);
          }, 1 },
        { "a bypassed plug-in", [] (auto& p) { parameterNamed (p, "Bypass")->setValueNotifyingHost (1.0f); }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        plugin = loadHosted (rate, blockSize);
        ASSERT_NE (plugin, nullptr);
        c.setUp (*plugin);

        // Let the values reach the plug-in (they travel with the audio blocks).
        juce::AudioBuffer<float> warmUp (steadySine (0.05));
        processInBlocks (*plugin, warmUp, blockSize);

        const auto output = renderWithProgramChange (c.program);
        const auto name = kalvex::factoryPresets()[(size_t) c.program].name;
        EXPECT_TRUE (waitFor ([&] { return pluginStateXml (*plugin)->getStringAttribute ("presetName") == name; }));

        const Envelope env { output.getReadPointer (0), output.getNumSamples() };
        EXPECT_LE (env.longestSilence (0).second, 1) << "no silence";
        EXPECT_GT (env.lowestGain (requestSample), 0.5f) << "no dip in level";
    }

    (void) row;
}
