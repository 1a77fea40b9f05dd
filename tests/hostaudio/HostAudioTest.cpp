// The sound as a host hears it: the built KALVEX EQ.vst3 in JUCE's VST3 host, its
// steady-state sine gains compared with the response curve that an in-process
// processor with the same settings reports (KalvexProcessor::getMagnitudeDb).

#include "core/KalvexProcessor.h"
#include "core/params/ParameterIds.h"
#include "support/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kalvex::test;

namespace
{
/** One setting by the host's display name, with the matching identifier for the
    in-process reference; choices are given by index. */
struct Setting
{
    // The name finds the parameter in the hosted plug-in, the id in the reference. Both must mean
    // the same parameter, or the two sides are set differently.
    const char* name;
    const char* id;
    // The limits must equal the parameter's real range: the hosted side is set from them, while
    // the reference converts with its own range. With a wrong limit the two would no longer hold
    // the same value.
    float plain, minimum, maximum;
};

Setting gain (const char* name, const char* id, float db) { return { name, id, db, -8.0f, 8.0f }; }
Setting shape (const char* name, const char* id, int index) { return { name, id, (float) index, 0.0f, 2.0f }; }

// Mix at 100 % keeps dry signal out of the measurement, and auto-gain is off so that no level
// correction shifts it. The index stands for a factor of 1 << osIndex, so 0 is 1x and 1 is 2x.
std::vector<Setting> baseSettings (int osIndex)
{
    return { { "Preamp", "preamp", 0.0f, 0.0f, 2.0f },
             { "Mix", "mix", 100.0f, 0.0f, 100.0f },
             { "Auto-gain", "autoGain", 0.0f, 0.0f, 1.0f },
             { "Oversampling", "os", (float) osIndex, 0.0f, 2.0f } };
}

/** The hosted plug-in and an in-process reference with the same settings. */
struct Pair
{
    std::unique_ptr<juce::AudioPluginInstance> hosted;
    KalvexProcessor reference;
    double rate;

    // If loading fails, hosted stays null and the reference keeps its defaults, so tests assert on
    // hosted before measuring. The checks here are non-fatal because GoogleTest's fatal ones
    // return from the function, which a constructor does not allow.
    Pair (double sampleRate, const std::vector<Setting>& settings) : rate (sampleRate)
    {
        hosted = loadHosted (sampleRate, 512);
        if (hosted == nullptr)
            return;

        for (const auto& s : settings)
        {
            auto* p = parameterNamed (*hosted, s.name);
            EXPECT_NE (p, nullptr) << s.name;
            if (p != nullptr)
                setPlainValue (*p, s.plain, s.minimum, s.maximum);

            auto* r = reference.getParameterTree().getParameter (s.id);
            EXPECT_NE (r, nullptr) << s.id;
            if (r != nullptr)
                r->setValueNotifyingHost (r->convertTo0to1 (s.plain));
        }

        // prepareToPlay does not store the rate and block size in the base class; a host normally
        // does that first, so it is done by hand here.
        reference.setRateAndBufferSizeDetails (sampleRate, 512);
        reference.prepareToPlay (sampleRate, 512);
    }

    /** Steady-state gain in dB of a low-level sine at hz (both channels must agree). */
    double measuredDb (double hz)
    {
        const auto amplitude = 0.05f;
        // At 48 kHz this is 19200 samples to settle and 9600 to measure. The instance is reused
        // from one frequency to the next, so the settling time also lets the previous sine die
        // away. A window of 0.2 s holds whole cycles of any multiple of 5 Hz, which all tested
        // frequencies are: 50 Hz gives 10.
        const auto settle = (int) (0.4 * rate), window = (int) (0.2 * rate);
        juce::AudioBuffer<float> b (2, settle + window);
        fillSine (b, hz, rate, amplitude);
        // The buffer is overwritten in place, so the output is compared with the known input
        // amplitude: 0.1 out of 0.05 would be +6.02 dB.
        processInBlocks (*hosted, b, 512);

        const auto left = sineAmplitude (b.getReadPointer (0, settle), window, hz, rate);
        const auto right = sineAmplitude (b.getReadPointer (1, settle), window, hz, rate);
        EXPECT_NEAR (left, right, 1e-6 * amplitude) << hz;
        return 20.0 * std::log10 (left / amplitude);
    }

    double curveDb (double hz) { return reference.getMagnitudeDb (0, hz); }
};
} // namespace

TEST (HostAudio, SineGainsMatchTheCurveAtBandsAndBetween)
{
    // The seven band frequencies alternate with six points between them, where neighbouring bands
    // overlap. The highest stays below half of 44.1 kHz.
    const double frequencies[] { 50, 80, 130, 200, 320, 500, 800, 1250, 2000, 3200, 5000, 8000, 12500 };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int os : { 0, 1 })
        {
            // All seven A bands get boosts and cuts of different sizes, with Focus away from its
            // default of 50, so a swapped band or an ignored setting moves the curve.
            auto settings = baseSettings (os);
            for (const auto& s : { gain ("A 50", "a50", 5.0f), gain ("A 130", "a130", -3.5f), gain ("A 320", "a320", 6.0f),
                                   gain ("A 800", "a800", -8.0f), gain ("A 2k", "a2k", 2.5f), gain ("A 5k", "a5k", -4.0f),
                                   gain ("A 12.5k", "a12k", 7.0f), shape ("A 320 Shape", "sa320", 0),
                                   shape ("A 12.5k Shape", "sa12k", 2), Setting { "Focus", "focus", 30.0f, 0.0f, 100.0f } })
                settings.push_back (s);

            Pair pair (rate, settings);
            ASSERT_NE (pair.hosted, nullptr);

            for (auto hz : frequencies)
            {
                const auto curve = pair.curveDb (hz);
                EXPECT_NEAR (pair.measuredDb (hz), curve, 0.1) << rate << " Hz, os " << (1 << os) << ", at " << hz;
            }
        }
}

TEST (HostAudio, PassFiltersReadTheirQAtTheCorner)
{
    for (int os : { 0, 1 })
    {
        auto settings = baseSettings (os);
        settings.push_back ({ "HPF", "hpf", 3.0f, 0.0f, 4.0f });  // 80 Hz
        settings.push_back ({ "LPF", "lpf", 3.0f, 0.0f, 4.0f });  // 9 kHz

        Pair pair (48000.0, settings);
        ASSERT_NE (pair.hosted, nullptr);

        // Each corner is 20 log10 (0.6) = -4.44 dB, plus a trace of the other filter.
        EXPECT_NEAR (pair.measuredDb (80.0), -4.44, 0.02) << os;
        EXPECT_NEAR (pair.measuredDb (9000.0), -4.44, 0.1) << os;
        // The fixed figure above and the curve are checked separately: a mistake shared by sound
        // and curve would pass a comparison of the two alone.
        EXPECT_NEAR (pair.measuredDb (80.0), pair.curveDb (80.0), 0.02) << os;
        EXPECT_NEAR (pair.measuredDb (9000.0), pair.curveDb (9000.0), 0.1) << os;
    }
}

TEST (HostAudio, StepAndRangeMapTheGains)
{
    struct Case { float knob; bool step; bool halfRange; float used; };
    // Step rounds to whole dB and the half range halves: 2.5 becomes 3, and 6 becomes 3. With both
    // on, 2.4 gives 1 in either order: 1.2 rounds to 1, and 2 halves to 1.
    const Case cases[] { { 2.5f, true, false, 3.0f }, { 6.0f, false, true, 3.0f }, { 2.4f, true, true, 1.0f } };

    for (const auto& c : cases)
    {
        auto settings = baseSettings (0);
        settings.push_back (gain ("A 800", "a800", c.knob));
        settings.push_back ({ "Step", "step", c.step ? 1.0f : 0.0f, 0.0f, 1.0f });
        settings.push_back ({ "Range", "range", c.halfRange ? 1.0f : 0.0f, 0.0f, 1.0f });

        Pair pair (48000.0, settings);
        ASSERT_NE (pair.hosted, nullptr);
        // Index 3 is the 800 Hz band, counting 50, 130, 320, 800.
        EXPECT_FLOAT_EQ (pair.reference.bandGains (0)[3], c.used);

        // The same sound as the plain gain the mapping gives.
        auto plain = baseSettings (0);
        plain.push_back (gain ("A 800", "a800", c.used));
        // Only the reference curve of this pair is used. It has Step and Range at their defaults
        // and the mapped gain set directly, so it gives the target without relying on the mapping.
        Pair direct (48000.0, plain);

        EXPECT_NEAR (pair.measuredDb (800.0), direct.curveDb (800.0), 0.01) << c.knob;
        EXPECT_NEAR (pair.measuredDb (800.0), pair.curveDb (800.0), 0.01) << c.knob;
    }
}
