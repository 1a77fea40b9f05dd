// The preamp through the processor: practically linear at low level, saturating with
// its character at high level (low frequencies first, even harmonics from the biased
// second stage, no lasting DC), and out of the way when "Off".

#include "EngineRig.h"

#include "core/params/ParameterIds.h"

#include <cmath>

using namespace kalvex;
using namespace kalvex::test;

namespace
{
constexpr double rate = 48000.0;

struct Measured
{
    double gainDb, secondDb, thirdDb, offset;  // harmonics relative to the fundamental
};

Measured measure (int preamp, float drive, double hz, float amplitude, int os = 1)
{
    EngineRig rig;
    rig.set (ids::preamp, (float) preamp);
    rig.set (ids::drive, drive);
    rig.set (ids::os, (float) os);
    rig.prepare (rate, 512);

    const auto settle = (int) (1.5 * rate), window = (int) (0.5 * rate);
    juce::AudioBuffer<float> b (2, settle + window);
    fillSine (b, hz, rate, amplitude);
    rig.run (b, 512);

    const auto* out = b.getReadPointer (0, settle);
    const auto fundamental = sineAmplitude (out, window, hz, rate);
    const auto db = [] (double v) { return 20.0 * std::log10 (v + 1e-30); };

    return { db (fundamental / amplitude), db (sineAmplitude (out, window, 2.0 * hz, rate) / fundamental),
             db (sineAmplitude (out, window, 3.0 * hz, rate) / fundamental), meanOf (out, window) };
}
} // namespace

TEST (Preamp, PracticallyLinearAtLowLevel)
{
    const auto off = measure (0, 0.0f, 1000.0, 0.01f);

    for (int preamp : { 1, 2 })
    {
        const auto m = measure (preamp, 0.0f, 1000.0, 0.01f);
        EXPECT_NEAR (m.gainDb, off.gainDb, 0.01) << preamp;
        EXPECT_LT (m.secondDb, -80.0) << preamp;
        EXPECT_LT (m.thirdDb, -80.0) << preamp;
    }
}

TEST (Preamp, SaturatesLowFrequenciesFirst)
{
    for (int preamp : { 1, 2 })
    {
        const auto low = measure (preamp, 0.0f, 30.0, 1.0f);
        const auto high = measure (preamp, 0.0f, 3000.0, 1.0f);
        EXPECT_LT (low.gainDb, high.gainDb - 0.1) << preamp;
        EXPECT_GT (low.thirdDb, high.thirdDb + 10.0) << preamp;
    }

    // "Iron" is the harder character.
    EXPECT_LT (measure (2, 0.0f, 30.0, 1.0f).gainDb, measure (1, 0.0f, 30.0, 1.0f).gainDb);
}

TEST (Preamp, IronWithDriveGainsEvenHarmonicsAndNoLastingOffset)
{
    const auto driven = measure (2, 12.0f, 1000.0, 0.7f);
    EXPECT_GT (driven.secondDb, -60.0);
    EXPECT_GT (driven.thirdDb, -50.0);
    EXPECT_LT (std::abs (driven.offset), 1e-4);

    // Off: the drive does nothing, the signal stays clean.
    const auto off = measure (0, 12.0f, 1000.0, 0.7f);
    EXPECT_LT (off.secondDb, -120.0);
    EXPECT_LT (off.thirdDb, -120.0);
}
