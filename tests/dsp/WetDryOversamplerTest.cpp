// The wet and dry oversamplers against juce::dsp::Oversampling<double> itself (two
// channels, half-band polyphase IIR, maximum quality, no integer latency): the same
// samples bit for bit, for 2x and 4x, with the plain and the fastest loops, sub-block
// after sub-block of every length and after a reset.

#include "core/dsp/WetDryOversampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace kalvex;

namespace
{
using Oversampling = juce::dsp::Oversampling<double>;

// Here `stages` is an exponent: 1 gives 2x and 2 gives 4x. initProcessing has to come before any
// samples, and its 64 is the longest sub-block the test sends.
std::unique_ptr<Oversampling> makeJuce (int stages)
{
    auto os = std::make_unique<Oversampling> (2, (size_t) stages, Oversampling::filterHalfBandPolyphaseIIR, true, false);
    os->initProcessing (64);
    return os;
}

/** Something done to the oversampled wet signal between up and down. */
double work (double x, int k) { return 0.7 * x + 0.01 * std::sin (0.1 * k) - 0.2 * x * x * x; }
} // namespace

// WetDryOversampler carries wet and dry through one object, while JUCE needs one instance per
// signal because each instance keeps its own filter state. The wet path is altered at the high
// rate and the dry path is not, so the two references must stay separate.
TEST (WetDryOversampler, ComputesWhatTheJuceOversamplersCompute)
{
    for (int stages : { 1, 2 })
        for (bool plain : { false, true })
        {
            WetDryOversampler ours (stages, plain);
            auto wetJuce = makeJuce (stages);
            auto dryJuce = makeJuce (stages);
            ASSERT_EQ (ours.getFactor(), (int) wetJuce->getOversamplingFactor());

            // The fixed seed, restarted for each combination of stages and loop kind, gives them
            // all the same samples and lengths, so a failure can be repeated.
            juce::Random random (3);
            juce::AudioBuffer<double> wet (2, 64), dry (2, 64);
            DoublePair wetFrames[64], dryFrames[64];
            int compared = 0;

            for (int block = 0; block < 200; ++block)
            {
                // After 150 blocks the filters hold real history. Anything a reset leaves behind
                // would show as differing bits in the 50 blocks that follow.
                if (block == 150)
                {
                    ours.reset();
                    wetJuce->reset();
                    dryJuce->reset();
                }

                // Every ninth block, from block 0 on, has the full 64 frames. The others have 1 to
                // 64, since nextInt (64) yields 0 to 63.
                const auto m = block % 9 == 0 ? 64 : 1 + random.nextInt (64);

                for (int i = 0; i < m; ++i)
                {
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        wet.setSample (ch, i, random.nextDouble() * 2.0 - 1.0);
                        dry.setSample (ch, i, random.nextDouble() * 2.0 - 1.0);
                    }

                    wetFrames[i] = DoublePair { wet.getSample (0, i), wet.getSample (1, i) };
                    dryFrames[i] = DoublePair { dry.getSample (0, i), dry.getSample (1, i) };
                }

                // The returned frames are the oversampled wet signal itself. The test rewrites
                // them in place, and down() later filters what it finds there, as it is not handed
                // the pointer again.
                auto* top = ours.up (wetFrames, dryFrames, m);

                auto wetBlock = juce::dsp::AudioBlock<double> (wet).getSubBlock (0, (size_t) m);
                auto dryBlock = juce::dsp::AudioBlock<double> (dry).getSubBlock (0, (size_t) m);
                auto up = wetJuce->processSamplesUp (wetBlock);
                // The dry reference goes straight up and down with nothing between, which leaves
                // only the filters' effect in the dry buffer.
                dryJuce->processSamplesUp (dryBlock);
                dryJuce->processSamplesDown (dryBlock);

                ASSERT_EQ ((int) up.getNumSamples(), m * ours.getFactor());

                for (int k = 0; k < m * ours.getFactor(); ++k)
                {
                    // Comparing bytes is stricter than ==, which would let 0.0 pass for -0.0. The
                    // check comes before either side is altered, so a mismatch here belongs to
                    // up() alone.
                    ASSERT_EQ (std::memcmp (&top[k][0], up.getChannelPointer (0) + k, sizeof (double)), 0) << k;
                    ASSERT_EQ (std::memcmp (&top[k][1], up.getChannelPointer (1) + k, sizeof (double)), 0) << k;

                    for (int ch = 0; ch < 2; ++ch)
                        up.getChannelPointer ((size_t) ch)[k] = work (up.getChannelPointer ((size_t) ch)[k], k);

                    // Both sides get the same function with the same k, so they enter the way down
                    // with identical bits.
                    top[k] = DoublePair { work (top[k][0], k), work (top[k][1], k) };
                }

                wetJuce->processSamplesDown (wetBlock);
                ours.down (wetFrames, dryFrames, m);

                for (int i = 0; i < m; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        ASSERT_EQ (std::memcmp (&wetFrames[i][ch], wet.getReadPointer (ch) + i, sizeof (double)), 0)
                            << "stages " << stages << " plain " << plain << " block " << block << " wet " << i;
                        ASSERT_EQ (std::memcmp (&dryFrames[i][ch], dry.getReadPointer (ch) + i, sizeof (double)), 0)
                            << "stages " << stages << " plain " << plain << " block " << block << " dry " << i;
                        ++compared;
                    }
            }

            // Guards against a run that compares next to nothing. Each frame counts twice, once
            // per channel, so 8000 asks for more than 20 frames per block on average; the 23 full
            // blocks alone give 23 * 64 * 2 = 2944.
            EXPECT_GT (compared, 2 * 200 * 20);
        }
}

// One infinite sample goes into the second channel only, once through wet and once through dry, so
// a check that skipped a channel or a path would fail. The recursive filters feed it back into
// their states, where it stays until reset().
TEST (WetDryOversampler, ReportsStatesThatAreNoNumbersUntilReset)
{
    for (int stages : { 1, 2 })
        for (bool dry : { false, true })
        {
            WetDryOversampler os (stages);
            DoublePair wet[8] {}, dryFrames[8] {};
            os.up (wet, dryFrames, 8);
            os.down (wet, dryFrames, 8);
            EXPECT_TRUE (os.statesAreFinite());

            (dry ? dryFrames : wet)[3] = DoublePair { 0.0, std::numeric_limits<double>::infinity() };
            os.up (wet, dryFrames, 8);
            os.down (wet, dryFrames, 8);
            EXPECT_FALSE (os.statesAreFinite()) << stages << " " << dry;

            os.reset();
            EXPECT_TRUE (os.statesAreFinite());
        }
}
