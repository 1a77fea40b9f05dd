// The block engine in-process: identity, oversampled dry/wet alignment, delta, auto
// gain, bypass crossfade, layouts, channel modes, step and range, block-size
// independence, redesign while knobs move, and low host rates.

#include "EngineRig.h"
#include "StablePoles.h"

#include "core/params/ParameterIds.h"

#include <cmath>

using namespace kalvex;
using namespace kalvex::test;

namespace
{
constexpr double rate = 48000.0;

// Set 0 is A and set 1 is B. The array runs from the lowest band up; index 0 is the 50 band and
// index 4 the 2k band, as the step and range test relies on.
void setBandGains (EngineRig& rig, int set, std::array<float, 7> gains)
{
    for (size_t b = 0; b < 7; ++b)
        rig.set (ids::gains (set)[b], gains[b]);
}
} // namespace

// Flat bands, unity gains and full mix must leave each sample exactly as it was, so a stray
// multiplication or rounding on this path shows up. 20000 samples in blocks of 512 also end in a
// short block of 32.
TEST (BlockEngine, DefaultsAtOneTimesWithPreampOffAreBitExact)
{
    for (float drive : { 0.0f, 12.0f, -12.0f })  // drive only acts through the preamp
    {
        EngineRig rig;
        rig.set (ids::os, 0);
        rig.set (ids::preamp, 0);
        rig.set (ids::drive, drive);
        rig.prepare (rate, 512);

        const auto input = noise (2, 20000);
        auto buffer = input;
        rig.run (buffer, 512);
        EXPECT_TRUE (bitIdentical (buffer, input)) << "drive " << drive;
    }
}

// With flat bands and no preamp the wet signal equals the dry one, so each mix must give the same
// output. A delay of even one sample between the two would make the result depend on the mix.
TEST (BlockEngine, OversampledDryAndWetStayAlignedForEveryMixAndDeltaIsSilent)
{
    for (int os : { 1, 2 })
    {
        const auto input = noise (2, 12000);
        juce::AudioBuffer<float> reference;

        for (float mix : { 100.0f, 0.0f, 37.0f, 81.0f })
        {
            EngineRig rig;
            rig.set (ids::os, (float) os);
            rig.set (ids::preamp, 0);
            rig.set (ids::mix, mix);
            rig.prepare (rate, 256);

            auto buffer = input;
            rig.run (buffer, 256);

            // An empty buffer marks the first pass. Its output at 100 % mix, the wet path alone,
            // is what the other mixes are compared with.
            if (reference.getNumSamples() == 0)
                reference = buffer;
            else
                EXPECT_TRUE (bitIdentical (buffer, reference)) << "os " << os << " mix " << mix;
        }

        // The oversamplers delay and filter the signal, wet and dry alike.
        EXPECT_FALSE (bitIdentical (reference, input));

        EngineRig rig;
        rig.set (ids::os, (float) os);
        rig.set (ids::preamp, 0);
        rig.set (ids::delta, 1);
        rig.prepare (rate, 256);
        auto buffer = input;
        rig.run (buffer, 256);
        // Delta is the difference of wet and dry. As the two match bit for bit, it is exactly zero
        // and needs no tolerance.
        EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f) << "os " << os;
    }
}

// The trim raises the input by 6 dB and auto gain has to take the same 6 dB off again, with and
// without oversampling. The last part shows that the trim does act when auto gain is off.
TEST (BlockEngine, AutoGainUndoesTheInputTrim)
{
    for (int os : { 0, 1 })
    {
        EngineRig rig;
        rig.set (ids::os, (float) os);
        rig.set (ids::preamp, 0);
        rig.set (ids::inTrim, 6.0f);
        rig.set (ids::autoGain, 1);
        rig.prepare (rate, 512);

        EXPECT_NEAR (sineGainDb (rig, 1000.0, rate), 0.0, 1e-4) << "os " << os;
    }

    // Without auto gain the trim is heard.
    EngineRig rig;
    rig.set (ids::os, 0);
    rig.set (ids::preamp, 0);
    rig.set (ids::inTrim, 6.0f);
    rig.prepare (rate, 512);
    EXPECT_NEAR (sineGainDb (rig, 1000.0, rate), 6.0, 1e-4);
}

// Checks three things in turn: the estimate is a clear boost, the target is its inverse as a
// linear factor, and the measured output carries exactly that correction.
TEST (BlockEngine, AutoGainCompensatesTheBandNetwork)
{
    EngineRig rig;
    rig.set (ids::os, 0);
    rig.set (ids::preamp, 0);
    setBandGains (rig, 0, { 0, 0, 8, 8, 8, 0, 0 });
    rig.set (ids::autoGain, 1);
    rig.prepare (rate, 512);

    const auto estimate = rig.engine().getAutoGainEstimate();
    EXPECT_GT (estimate, 3.0);
    // The estimate is in dB and the target is a factor: an estimate of 6 dB would give 10^(-0.3),
    // about 0.501.
    EXPECT_NEAR (rig.engine().autoGainTarget(), std::pow (10.0, -estimate / 20.0), 1e-6);

    // The compensated boost at 800 Hz is the curve's gain less the estimate.
    const auto curve = rig.processor.getMagnitudeDb (0, 800.0);
    EXPECT_NEAR (sineGainDb (rig, 800.0, rate), curve - estimate, 0.01);

    // EQ out: no compensation.
    rig.set (ids::eqIn, 0);
    // The target is read without running another block, so it has to follow the parameter at once
    // and not the audio.
    EXPECT_FLOAT_EQ (rig.engine().autoGainTarget(), 1.0f);
}

// Two rigs with the same settings get the same input. The live one is never bypassed and supplies
// the processed signal, which lets the test work out each sample of the crossfade in the other.
TEST (BlockEngine, BypassCrossfadesOverTwentyMillisecondsThenPassesUntouched)
{
    EngineRig bypassed, live;

    for (auto* rig : { &bypassed, &live })
    {
        rig->set (ids::os, 0);
        rig->set (ids::preamp, 0);
        rig->set ("a800", 8.0f);
        rig->prepare (rate, 480);
    }

    const auto input = noise (2, 9600);
    auto a = input, b = input;
    // Both rigs first run ten equal blocks, so their filters hold the same states when the bypass
    // begins.
    bypassed.run (a, 480, 0, 4800);
    live.run (b, 480, 0, 9600);

    // Set between two blocks, so the fade has to start exactly at sample 4800.
    bypassed.set (ids::bypass, 1);
    bypassed.run (a, 480, 4800, 4800);

    // The fade spans two blocks of 480, so it must also carry on smoothly across a block boundary.
    const auto fadeLength = 960;  // 20 ms at 48 kHz

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < fadeLength; ++i)
        {
            const auto n = 4800 + i;
            // Runs from 1/960 to exactly 1. The raised cosine below turns that into the share of
            // the input: 0.5 at i = 479 and 1 at i = 959, so the last fade sample is already the
            // input alone.
            const auto bValue = (i + 1) / (double) fadeLength;
            const auto fade = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * bValue);
            const double x = input.getSample (ch, n), y = b.getSample (ch, n);
            ASSERT_NEAR (a.getSample (ch, n), y + (x - y) * fade, 2e-6) << ch << " " << i;
        }

        // After the fade the input must come through itself, not a mix with weight 1, hence the
        // exact comparison.
        for (int n = 4800 + fadeLength; n < 9600; ++n)
            ASSERT_EQ (a.getSample (ch, n), input.getSample (ch, n)) << ch << " " << n;
    }

    // Back on: fades in from the untouched input over 20 ms, then processes again.
    bypassed.set (ids::bypass, 0);
    // Fresh noise for the way back. The copy is needed because the run overwrites c.
    auto c = noise (2, 4800, 0.5f, 7);
    const auto cIn = c;
    bypassed.run (c, 480);

    // The fade has hardly moved at the first sample, so the output must still be close to the
    // input; a hard switch would jump to the processed signal.
    EXPECT_NEAR (c.getSample (0, 0), cIn.getSample (0, 0), 0.01f);
    EXPECT_FALSE (bitIdentical (c, cIn));
    // Starts behind the fade, so a difference can't come from the crossfade. One differing sample
    // is enough, as single samples may happen to match.
    bool processedAfterFade = false;
    for (int n = fadeLength; n < 4800; ++n)
        processedAfterFade |= c.getSample (0, n) != cIn.getSample (0, n);
    EXPECT_TRUE (processedAfterFade);
}

// The layout is set before prepare in both parts, because the engine is prepared for the channels
// it has at that moment.
TEST (BlockEngine, MonoStereoAndMonoToStereoLayouts)
{
    {
        EngineRig rig;
        ASSERT_TRUE (rig.layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono()));
        rig.set (ids::os, 0);
        rig.set (ids::preamp, 0);
        rig.set ("a800", 8.0f);
        rig.prepare (rate, 512);

        const auto curve = rig.processor.getMagnitudeDb (0, 800.0);
        EXPECT_NEAR (sineGainDb (rig, 800.0, rate, 1, 0), curve, 0.01);
    }

    {
        EngineRig rig;
        ASSERT_TRUE (rig.layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()));
        rig.set (ids::preamp, 2);
        rig.set ("a800", 8.0f);
        rig.prepare (rate, 512);

        // The host hands a two-channel buffer with the mono input in channel 0.
        auto buffer = noise (2, 8000);
        // Clears channel 1, so whatever is in it afterwards was written by the engine.
        buffer.clear (1, 0, buffer.getNumSamples());
        rig.run (buffer, 512);

        // Two silent channels would also be equal, so the test first makes sure that there is a
        // signal.
        EXPECT_GT (buffer.getRMSLevel (0, 0, 8000), 0.1f);
        for (int i = 0; i < 8000; ++i)
            ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
    }
}

// Each case feeds a sine with chosen signs to the two inputs and compares both output gains with
// the curves of set A and set B, which shows which filter set each channel went through.
TEST (BlockEngine, ChannelModesUseSetB)
{
    struct Case
    {
        const char* what;
        int mode;
        float leftSign, rightSign;   // input: left = leftSign x, right = rightSign x
        double leftDb, rightDb;      // expected gains at 800 Hz: 'a' for set A's curve, 'b' for set B's
        char leftCurve, rightCurve;
    };

    // In M/S, equal inputs make the side zero, so both outputs follow the mid chain with set A.
    // Opposite inputs make the mid zero and both follow set B.
    const Case cases[] {
        { "stereo ignores set B", 0, 1, 1, 0, 0, 'a', 'a' },
        { "L/R: left set A, right set B", 1, 1, 1, 0, 0, 'a', 'b' },
        { "M/S: a mono signal passes the mid chain only", 2, 1, 1, 0, 0, 'a', 'a' },
        { "M/S: a pure side passes set B", 2, 1, -1, 0, 0, 'b', 'b' },
    };

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.set (ids::os, 0);
        rig.set (ids::preamp, 0);
        rig.set (ids::stereo, (float) c.mode);
        // One set cuts and the other boosts at 800 Hz, so a swapped set misses the 0.01 dB
        // tolerance by far.
        rig.set ("a800", -4.0f);
        rig.set ("b800", 8.0f);
        rig.prepare (rate, 512);

        // The first 0.4 s let the filters settle. The measured 0.2 s hold exactly 160 periods of
        // 800 Hz, so no part of a period is cut off.
        const auto settle = 19200, measure = 9600;
        juce::AudioBuffer<float> b (2, settle + measure);
        fillSine (b, 800.0, rate, 0.01f);
        juce::FloatVectorOperations::multiply (b.getWritePointer (0), c.leftSign, b.getNumSamples());
        juce::FloatVectorOperations::multiply (b.getWritePointer (1), c.rightSign, b.getNumSamples());
        rig.run (b, 512);

        // The divisor is the input amplitude 0.01. The sign of the input has no influence, since
        // an amplitude is measured.
        const auto gainOf = [&] (int ch)
        { return 20.0 * std::log10 (sineAmplitude (b.getReadPointer (ch, settle), measure, 800.0, rate) / 0.01); };

        const auto curveA = rig.processor.getMagnitudeDb (0, 800.0);
        const auto curveB = rig.processor.getMagnitudeDb (1, 800.0);
        EXPECT_NEAR (gainOf (0), c.leftCurve == 'a' ? curveA : curveB, 0.01) << c.what;
        EXPECT_NEAR (gainOf (1), c.rightCurve == 'a' ? curveA : curveB, 0.01) << c.what;
    }
}

// Step rounds to whole dB, with halves going away from zero, and half range divides by two after
// that. So 2.5 with both becomes 3 and then 1.5; halving first would give 1.25 and then 1.
TEST (BlockEngine, StepAndRangeMapTheGains)
{
    struct Case { float knob; bool step; bool halfRange; float used; };
    const Case cases[] {
        { 2.5f, true, false, 3.0f },   { -2.5f, true, false, -3.0f }, { 2.4f, true, false, 2.0f },
        { 6.0f, false, true, 3.0f },   { 2.4f, true, true, 1.0f },    { 2.5f, true, true, 1.5f },
        { -7.3f, false, false, -7.3f }, { 8.0f, false, true, 4.0f },
    };

    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.set ("a2k", c.knob);
        rig.set ("b50", -c.knob);
        rig.set (ids::step, c.step ? 1.0f : 0.0f);
        rig.set (ids::range, c.halfRange ? 1.0f : 0.0f);

        // Without step the knob's stored value is the base, because the parameter may hold a
        // slightly different number than the one that was set.
        const auto knob = rig.processor.getParameterTree().getRawParameterValue ("a2k")->load();
        auto expected = c.used;
        if (! c.step)
            expected = c.halfRange ? knob * 0.5f : knob;

        EXPECT_FLOAT_EQ (rig.processor.bandGains (0)[4], expected) << c.knob << " " << c.step << c.halfRange;
        // Set B's lowest band gets the negated knob value, which checks the second set and the
        // rounding of the other sign together.
        EXPECT_FLOAT_EQ (rig.processor.bandGains (1)[0], -expected) << c.knob << " " << c.step << c.halfRange;
        // Only set B's 50 band was moved, so set A's must still be zero.
        EXPECT_EQ (rig.processor.bandGains (0)[0], 0.0f);
    }
}

// Nearly everything that keeps state is switched on: preamp, 4x oversampling, M/S, pass filters,
// mix, trims and auto gain. Something counted per host block instead of per sample would then
// change the output.
TEST (BlockEngine, OutputDoesNotDependOnTheHostBlockSize)
{
    const auto input = noise (2, 9000, 0.8f);
    juce::AudioBuffer<float> reference;

    // 4096 comes first and supplies the reference. 63, 64 and 65 lie around the engine's sub-block
    // of 64, 1 is the smallest block, and 1000 is no multiple of 64.
    for (int blockSize : { 4096, 1, 63, 64, 65, 1000 })
    {
        EngineRig rig;
        setBandGains (rig, 0, { 3, -2, 5, -8, 4, 1.5f, 6 });
        setBandGains (rig, 1, { -3, 2, 0, 7, -4, 2, -6 });
        rig.set ("sa320", 0);
        rig.set ("sb5k", 2);
        rig.set (ids::preamp, 2);
        rig.set (ids::drive, 7.0f);
        rig.set (ids::os, 2);
        rig.set (ids::stereo, 2);
        rig.set (ids::hpf, 2);
        rig.set (ids::lpf, 3);
        rig.set (ids::tolerance, 40.0f);
        rig.set (ids::focus, 70.0f);
        rig.set (ids::mix, 80.0f);
        rig.set (ids::autoGain, 1);
        rig.set (ids::inTrim, 3.0f);
        rig.set (ids::outTrim, -2.0f);
        // The prepared maximum stays at 4096 for all sizes, so the length of the run calls is the
        // one thing that varies.
        rig.prepare (rate, 4096);

        auto buffer = input;
        rig.run (buffer, blockSize);

        if (reference.getNumSamples() == 0)
            reference = buffer;
        else
            EXPECT_TRUE (bitIdentical (buffer, reference)) << "block size " << blockSize;
    }
}

// Designs are counted per sub-block while a gain ramp is moving. At rest the count must stand
// still, or the engine would spend time on filters that haven't changed.
TEST (BlockEngine, RedesignsWhileBandKnobsMoveAndThenStops)
{
    EngineRig rig;
    rig.prepare (rate, 4096);

    juce::AudioBuffer<float> buffer (2, 4096);
    buffer.clear();
    rig.run (buffer, 4096);  // the first block designs once for the channel mode

    // Read after the first block, so the design made there is not counted.
    const auto before = rig.engine().getDesignCount();
    rig.set ("a800", 5.0f);
    rig.run (buffer, 4096);

    // 30 ms at 48 kHz = 1440 samples: 22 full sub-blocks of 64 and one in which the ramp lands.
    EXPECT_EQ (rig.engine().getDesignCount() - before, 23);

    const auto settled = rig.engine().getDesignCount();
    rig.run (buffer, 4096);
    EXPECT_EQ (rig.engine().getDesignCount(), settled);

    // A 1000-sample block with a moving knob: 15 sub-blocks of 64 and one of 40, each redesigned.
    rig.set ("a800", -5.0f);
    juce::AudioBuffer<float> block (2, 1000);
    block.clear();
    // 1000 samples are less than the ramp's 1440, so the knob is still moving in the last, short
    // sub-block and that one is redesigned too.
    rig.run (block, 1000);
    EXPECT_EQ (rig.engine().getDesignCount() - settled, 16);
}

// The parameter holds an index and the factor is two to that power: 0, 1 and 2 give 1x, 2x and 4x.
TEST (BlockEngine, OversamplingFactorFollowsTheParameterAtTheNextBlock)
{
    EngineRig rig;
    rig.prepare (rate, 256);
    EXPECT_EQ (rig.engine().getOversamplingFactor(), 2);

    juce::AudioBuffer<float> buffer (2, 256);
    // Starts at 2 because the default is already index 1. In this order each pass is a real change
    // of factor.
    for (int os : { 2, 0, 1 })
    {
        rig.set (ids::os, (float) os);
        buffer.clear();
        rig.run (buffer, 256);
        EXPECT_EQ (rig.engine().getOversamplingFactor(), 1 << os);
    }
}

// At 8 kHz without oversampling Nyquist is 4 kHz, below the upper bands, where a careless design
// could become unstable. All bands at full boost, with tolerance and focus at 100, make this the
// hardest setting of the test.
TEST (BlockEngine, LowHostRatesStayBoundedWithEveryBandBoosted)
{
    for (double hostRate : { 8000.0, 11025.0, 16000.0 })
        for (int os : { 0, 1, 2 })
            for (int shape : { 1, 2 })
            {
                EngineRig rig;
                setBandGains (rig, 0, { 8, 8, 8, 8, 8, 8, 8 });
                for (auto id : ids::shapeA)
                    rig.set (id, (float) shape);
                rig.set (ids::os, (float) os);
                rig.set (ids::preamp, 0);
                rig.set (ids::tolerance, 100.0f);
                rig.set (ids::focus, 100.0f);
                rig.prepare (hostRate, 512);

                // Three seconds of noise at each rate give an unstable filter time to grow past
                // the limit.
                auto buffer = noise (2, (int) hostRate * 3, 0.25f);
                rig.run (buffer, 512);

                const auto peak = buffer.getMagnitude (0, buffer.getNumSamples());
                EXPECT_TRUE (std::isfinite (peak)) << hostRate << " os " << os;
                EXPECT_LT (peak, 4.0f) << hostRate << " os " << os << " shape " << shape;

                // The poles are checked directly too, since a filter just outside the stable
                // region may grow too slowly to be seen in the output.
                for (int d = 0; d < 2; ++d)
                    for (const auto& f : rig.engine().bandDesign (d).filters())
                        EXPECT_TRUE (hasStablePoles (f)) << hostRate << " os " << os;

                // The last point sits just below half the host rate, where a response formula is
                // most likely to break down.
                for (double hz : { 100.0, 1000.0, 0.45 * hostRate })
                    EXPECT_TRUE (std::isfinite (rig.processor.getMagnitudeDb (0, hz)));
            }
}

// 20 kHz is about 0.91 of Nyquist at 44.1 kHz but just 0.45 of it at 2x. The filter must therefore
// be left out at 1x and be in the chain at 2x, for both channels.
TEST (BlockEngine, LowPassTwentyKilohertzNeedsOversamplingAt44k)
{
    for (int os : { 0, 1 })
    {
        EngineRig rig;
        rig.set (ids::lpf, 1);
        rig.set (ids::os, (float) os);
        rig.prepare (44100.0, 512);
        EXPECT_EQ (rig.engine().channelCore().lowPassOn (0), os == 1);
        EXPECT_EQ (rig.engine().channelCore().lowPassOn (1), os == 1);
    }
}

// Set B is boosted and set A cut at the same frequency, so the sign of the result tells which set
// was drawn, also for set numbers out of range.
TEST (ResponseCurve, SetsEqInAndCache)
{
    EngineRig rig;
    rig.set ("b2k", 6.0f);
    rig.set ("a2k", -3.0f);
    rig.prepare (rate, 512);

    const auto b = rig.processor.getMagnitudeDb (1, 2000.0);
    EXPECT_GT (b, 5.0f);
    EXPECT_EQ (rig.processor.getMagnitudeDb (5, 2000.0), b);  // clamped to set B
    EXPECT_LT (rig.processor.getMagnitudeDb (-2, 2000.0), -2.0f);  // clamped to set A

    // Drawing many points with the same parameters designs once per set.
    const auto designs = rig.engine().responseCurve().designCount();
    // 241 points from 20 Hz to 20 kHz, evenly spaced in log frequency. Only the frequency changes,
    // so the filters must come from the cache.
    for (int i = 0; i < 241; ++i)
        rig.processor.getMagnitudeDb (1, 20.0 * std::pow (1000.0, i / 240.0));
    EXPECT_EQ (rig.engine().responseCurve().designCount(), designs);

    // A new oversampling factor redesigns.
    rig.set (ids::os, 2);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // The factor changes when a block runs, not when the parameter is set, so without this run the
    // curve would still be drawn for the old rate.
    rig.run (buffer, 64);
    rig.processor.getMagnitudeDb (1, 2000.0);
    // Just set 1 has been asked for since the change, hence one design and not two.
    EXPECT_EQ (rig.engine().responseCurve().designCount(), designs + 1);

    // EQ out: only the pass filters remain.
    rig.set (ids::eqIn, 0);
    // With the bands out and no pass filter chosen nothing is left in the chain, so the curve is
    // exactly 0 dB.
    EXPECT_EQ (rig.processor.getMagnitudeDb (1, 2000.0), 0.0f);
    rig.set (ids::hpf, 3);
    // The high pass still counts with EQ out. The expected value is about -4.44 dB.
    EXPECT_NEAR (rig.processor.getMagnitudeDb (1, 80.0), 20.0 * std::log10 (0.6), 1e-4);
}
