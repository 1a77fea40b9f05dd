// The declick gate on its own: fade lengths, hold, give-up and the bypassed path,
// over sample rates and block sizes.

#include "core/platform/DeclickGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace
{
/** Runs a gate over a constant signal of 1, block by block, the way the platform
    calls it: beginBlock at the start of the block, process after the DSP. */
struct GateRun
{
    vindral::DeclickGate& gate;
    double rate;
    int blockSize;
    std::vector<float> out;

    void render (int numSamples, bool hostBypassed = false)
    {
        for (int done = 0; done < numSamples;)
        {
            const auto n = std::min (blockSize, numSamples - done);
            std::vector<float> block ((size_t) n, 1.0f);
            float* channels[] { block.data() };

            gate.beginBlock (hostBypassed);

            if (! hostBypassed)
                gate.process (channels, 1, n, rate, 20.0);

            out.insert (out.end(), block.begin(), block.end());
            done += n;
        }
    }

    /** Index of the first sample at or after `from` that satisfies the test, or -1. */
    template <typename Test>
    int find (int from, Test test) const
    {
        for (auto i = (size_t) from; i < out.size(); ++i)
            if (test (out[i]))
                return (int) i;

        return -1;
    }
};

struct GateCase
{
    double rate;      // as handed to the gate
    int blockSize;

    friend void PrintTo (const GateCase& c, std::ostream* os) { *os << c.rate << " Hz, " << c.blockSize << " samples"; }
};

double effectiveRate (double rate) { return rate > 0.0 ? rate : 44100.0; }

/** 20 ms in samples: 960 at 48 kHz, 882 at 44.1 kHz (and for a rate of 0). */
int expectedHold (double rate) { return effectiveRate (rate) == 48000.0 ? 960 : 882; }

class GateTable : public ::testing::TestWithParam<GateCase> {};
} // namespace

TEST_P (GateTable, FadesOutHoldsThenFadesIn)
{
    const auto c = GetParam();
    const auto rate = effectiveRate (c.rate);
    vindral::DeclickGate gate;
    GateRun run { gate, c.rate, c.blockSize, {} };

    run.render (c.blockSize);
    for (auto s : run.out)
        ASSERT_EQ (s, 1.0f) << "nothing pending leaves the audio untouched";

    const auto generation = gate.arm();
    const auto armedAt = (int) run.out.size();
    run.render ((int) (0.05 * rate));

    const auto firstSilent = run.find (armedAt, [] (float s) { return s == 0.0f; });
    ASSERT_GE (firstSilent, 0);
    EXPECT_NEAR (firstSilent - armedAt, rate * 0.005, 1.5) << "fade out of 5 ms";
    EXPECT_LT (run.find (firstSilent, [] (float s) { return s != 0.0f; }), 0) << "stays silent until released";
    EXPECT_EQ (gate.silentGeneration(), generation);
    EXPECT_EQ (gate.holdSamplesLeft(), expectedHold (c.rate)) << "20 ms hold";

    // The fade out is a raised cosine: monotonic, no step larger than the shape allows.
    for (auto i = armedAt + 1; i < firstSilent; ++i)
        EXPECT_LE (run.out[(size_t) i], run.out[(size_t) i - 1]);

    gate.release (generation);
    const auto releasedAt = (int) run.out.size();
    run.render ((int) (0.05 * rate));

    const auto firstSound = run.find (releasedAt, [] (float s) { return s != 0.0f; });
    const auto firstOpen = run.find (releasedAt, [] (float s) { return s == 1.0f; });
    ASSERT_GE (firstSound, 0);
    ASSERT_GE (firstOpen, 0);
    EXPECT_EQ (firstSound - releasedAt, expectedHold (c.rate)) << "hold in samples";
    EXPECT_NEAR (firstOpen - firstSound, rate * 0.01, 1.5) << "fade in of 10 ms";
    EXPECT_EQ (gate.gain(), 1.0f);
    EXPECT_EQ (gate.givenUpGeneration(), 0);
}

TEST_P (GateTable, GivesUpAfterAQuarterSecondOfSilence)
{
    const auto c = GetParam();
    const auto rate = effectiveRate (c.rate);
    vindral::DeclickGate gate;
    GateRun run { gate, c.rate, c.blockSize, {} };

    const auto generation = gate.arm();
    run.render ((int) (0.6 * rate)); // never released

    EXPECT_EQ (gate.givenUpGeneration(), generation);
    EXPECT_EQ (gate.releaseGeneration(), 0);

    const auto firstSilent = run.find (0, [] (float s) { return s == 0.0f; });
    const auto reopened = run.find (firstSilent, [] (float s) { return s != 0.0f; });
    ASSERT_GE (reopened, 0) << "the gate opens on its own";

    // Silence counted per block: more than 0.25 s, at most one block more, then the hold.
    const auto silence = reopened - firstSilent;
    const auto hold = expectedHold (c.rate);
    EXPECT_GT (silence, (int) (0.25 * rate) + hold - c.blockSize);
    EXPECT_LE (silence, (int) (0.25 * rate) + hold + 2 * c.blockSize);
    EXPECT_EQ (run.out.back(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, GateTable,
                          ::testing::Values (GateCase { 44100.0, 64 }, GateCase { 44100.0, 4096 },
                                             GateCase { 48000.0, 64 }, GateCase { 48000.0, 480 },
                                             GateCase { 48000.0, 4096 }, GateCase { 0.0, 64 },
                                             GateCase { 0.0, 1000 }),
                          [] (const auto& test)
                          {
                              return "rate" + std::to_string ((int) test.param.rate) + "_block"
                                   + std::to_string (test.param.blockSize);
                          });

TEST (DeclickGate, BypassedBlocksCountAsSilentAtOnce)
{
    vindral::DeclickGate gate;

    const auto generation = gate.arm();
    gate.beginBlock (true);
    EXPECT_EQ (gate.gain(), 0.0f);
    EXPECT_TRUE (gate.hasBeenSilentFor (generation));

    gate.release (generation);
    gate.beginBlock (true);
    EXPECT_EQ (gate.gain(), 1.0f) << "no fade once nothing is pending";
}

TEST (DeclickGate, ASwitchDuringTheFadeInFadesOutFromWhereItIs)
{
    vindral::DeclickGate gate;
    GateRun run { gate, 48000.0, 64, {} };

    auto generation = gate.arm();
    run.render (640);
    gate.release (generation);
    run.render (960 + 240); // hold, then half of the fade in

    const auto midFade = gate.gain();
    ASSERT_GT (midFade, 0.3f);
    ASSERT_LT (midFade, 0.7f);

    generation = gate.arm();
    const auto at = (int) run.out.size();
    run.render (64);

    EXPECT_LT (run.out[(size_t) at], run.out[(size_t) at - 1]) << "no jump back to full level";
    EXPECT_LT (gate.gain(), midFade);
}

TEST (DeclickGate, SilenceForOneGenerationIsNotSilenceForTheNext)
{
    vindral::DeclickGate gate;
    const auto first = gate.arm();
    gate.beginBlock (true);
    EXPECT_TRUE (gate.hasBeenSilentFor (first));
    EXPECT_FALSE (gate.hasBeenSilentFor (first + 1));
    EXPECT_TRUE (gate.hasBeenSilentFor (first - 1));
}
