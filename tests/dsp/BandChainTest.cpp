// The fast band-chain kernel against the plain frame-by-frame implementation: the same
// output and the same filter states, bit for bit, for every chain layout, run length
// and mode, run after run.

#include "core/dsp/BandChain.h"
#include "core/dsp/CpuFeatures.h"
#include "core/dsp/PassiveBands.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kalvex;

namespace
{
// Lane 0 of each pair is the left filter and lane 1 the right. The slot's states s1 and s2 are
// left alone, so they have to be filled separately.
void setSlot (ChainFilters& f, int slot, const Biquad& left, const Biquad& right)
{
    f.b0[slot] = DoublePair { left.b0, right.b0 };
    f.b1[slot] = DoublePair { left.b1, right.b1 };
    f.b2[slot] = DoublePair { left.b2, right.b2 };
    f.a1[slot] = DoublePair { left.a1, right.a1 };
    f.a2[slot] = DoublePair { left.a2, right.a2 };
}

// Compares bytes, not values: 0.0 and -0.0 differ here, while two NaNs with the same bits are
// equal.
bool same (const void* a, const void* b, std::size_t bytes) { return std::memcmp (a, b, bytes) == 0; }
} // namespace

// Both kernels start from equal filters and states and get the same input. States are carried from
// one run to the next, so a small slip in an early run would also show in the later ones.
TEST (BandChain, FastKernelMatchesThePlainOneBitForBit)
{
    // Both conditions count: the processor must have AVX2 and the build must contain the kernel.
    // Otherwise the test is skipped, not failed.
    if (! cpu::hasAvx2() || bandchain::avx2Kernel() == nullptr)
        GTEST_SKIP() << "no AVX2 kernel on this processor";

    const auto kernel = bandchain::avx2Kernel();
    constexpr double rate = 96000.0;

    PassiveBands left, right;
    // Left and right get different gains and shapes, so a mix-up of the two lanes changes the
    // output.
    left.design (rate, { 4, -3, 6, -8, 2, 5, -6 }, BandShape::fromFocus (0.3));
    right.design (rate, { -2, 5, -1, 7, -4, 3, 8 }, BandShape::fromFocus (0.8));

    // A fixed seed makes each failure repeatable.
    juce::Random random (11);
    int runs = 0;

    // The two bits of layout switch the pass filters: 0 has neither, 1 the high pass, 2 the low
    // pass and 3 both.
    for (int layout = 0; layout < 4; ++layout)
        for (bool midSide : { false, true })
            for (bool withShelf : { false, true })
            {
                ChainFilters fast;
                for (int b = 0; b < 7; ++b)
                    setSlot (fast, b, left.filters()[(size_t) b], right.filters()[(size_t) b]);
                setSlot (fast, ChainFilters::highPassSlot, designHighPass (40.0, rate), designHighPass (80.0, rate));
                setSlot (fast, ChainFilters::lowPassSlot, designLowPass (9000.0, rate), designLowPass (6000.0, rate));
                fast.highPass = (layout & 1) != 0;
                fast.lowPass = (layout & 2) != 0;

                // Filters that are out of the chain keep whatever states they hold.
                for (int slot = 0; slot < ChainFilters::numFilters; ++slot)
                {
                    fast.s1[slot] = DoublePair { random.nextDouble() - 0.5, random.nextDouble() - 0.5 } * 1e-3;
                    fast.s2[slot] = DoublePair { random.nextDouble() - 0.5, random.nextDouble() - 0.5 } * 1e-3;
                }

                // Copied after the random states are in place, so both sides start out bit for bit
                // equal.
                auto plain = fast;
                PairShelf fastShelf { { 0.9, 0.9 }, { -0.85, -0.85 }, { -0.95, -0.95 }, {}, {} };
                // Each side has its own shelf, as a run may change it and the two are compared
                // afterwards.
                auto plainShelf = fastShelf;

                // The lengths cover single frames, the values around 8 and long runs. The short
                // ones after 256 check that a long run leaves states a short one can continue
                // from.
                for (int count : { 1, 2, 3, 6, 7, 8, 9, 10, 17, 64, 128, 256, 5, 1, 200 })
                {
                    // Ties the oversampling shift to the length so that 0, 1 and 2 all occur: 3
                    // gives 0, 1 gives 1 and 8 gives 2.
                    const auto shift = count % 3;
                    std::vector<DoublePair> in ((size_t) count), fastOut ((size_t) count), plainOut ((size_t) count), work ((size_t) count);
                    // One entry serves 2^shift frames, and the extra one covers a last, incomplete
                    // group. With 17 frames and shift 2, frame 16 reads entry 4, so 17 >> 2 = 4
                    // entries would be one short.
                    std::vector<double> eqIn ((size_t) (count >> shift) + 1);

                    // About a third of the entries are random blends between 0 and 1, the rest are
                    // fully in, so both cases meet within one run.
                    for (auto& e : eqIn)
                        e = random.nextInt (3) == 0 ? random.nextDouble() : 1.0;

                    for (auto& x : in)
                        x = DoublePair { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

                    ChainRun run;
                    run.in = in.data();
                    run.work = work.data();
                    run.count = count;
                    run.eqIn = eqIn.data();
                    run.shift = shift;
                    run.midSide = midSide;

                    // Just the output and the shelf change between the two calls. The input is a
                    // separate buffer here, so the second kernel reads what the first one read.
                    run.out = fastOut.data();
                    run.inputShelf = withShelf ? &fastShelf : nullptr;
                    kernel (fast, run);

                    run.out = plainOut.data();
                    run.inputShelf = withShelf ? &plainShelf : nullptr;
                    bandchain::runReference (plain, run);

                    const auto what = "layout " + std::to_string (layout) + " ms " + std::to_string (midSide) + " shelf "
                                      + std::to_string (withShelf) + " count " + std::to_string (count);
                    ASSERT_TRUE (same (fastOut.data(), plainOut.data(), sizeof (DoublePair) * (size_t) count)) << what;
                    // The states are checked as well as the output, since a wrong state may not
                    // reach the output until a later run.
                    ASSERT_TRUE (same (fast.s1, plain.s1, sizeof (fast.s1))) << what;
                    ASSERT_TRUE (same (fast.s2, plain.s2, sizeof (fast.s2))) << what;
                    ASSERT_TRUE (same (&fastShelf, &plainShelf, sizeof (PairShelf))) << what;
                    ++runs;
                }

                // In place, as the channel core runs it.
                std::vector<DoublePair> a (100), b (100), work (100);
                std::vector<double> eqIn (100, 1.0);
                for (size_t k = 0; k < a.size(); ++k)
                    a[k] = b[k] = DoublePair { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

                ChainRun run;
                run.work = work.data();
                run.count = 100;
                run.eqIn = eqIn.data();
                run.midSide = midSide;
                run.in = run.out = a.data();
                kernel (fast, run);
                run.in = run.out = b.data();
                bandchain::runReference (plain, run);
                ASSERT_TRUE (same (a.data(), b.data(), sizeof (DoublePair) * a.size()));
            }

    // Four layouts, mid/side off and on, shelf off and on, and 15 lengths make 240 runs. The count
    // shows that no combination was left out.
    EXPECT_EQ (runs, 4 * 2 * 2 * 15);
}
