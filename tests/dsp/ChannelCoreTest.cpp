// The channel core (two channels side by side) against a plain one-channel-at-a-time
// reference written straight from the formulas: identical without the preamp, equal
// to double rounding with it (far below what a float output can show); and the block engine's auto-gain estimate against its formula.

#include "EngineRig.h"

#include "core/dsp/ChannelCore.h"
#include "core/params/ParameterIds.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace kalvex;

namespace
{
/** The core's formulas, one channel at a time, scalar and unoptimised. */
struct Reference
{
    // The two delayed sums of a transposed direct form II biquad.
    struct State { double s1 = 0, s2 = 0; };
    // A first-order filter in direct form I, which keeps its last input and output.
    struct Shelf { double b0, b1, a1, x1 = 0, y1 = 0; };

    // First index the channel, second the slot: 0 to 6 are the bands, 7 the high pass and 8 the
    // low pass.
    std::array<std::array<Biquad, 9>, 2> filters {};
    std::array<std::array<State, 9>, 2> states {};
    std::array<Shelf, 2> emphasis {}, deEmphasis {};
    // lastW starts at -1, a value the positive width never takes, so the first shaped sample has
    // to compute t0 and q. Until then q = 1 is a placeholder.
    std::array<double, 2> dcX1 {}, dcY1 {}, lastW { -1, -1 }, lastB {}, t0 {}, q { 1, 1 };
    double dcR = 0;
    bool hp = false, lp = false, wasActive = false;

    // Needs the oversampled rate, as the filters run inside the oversampled section.
    void setRate (double rate)
    {
        const auto k = 1.0 / std::tan (M_PI * 40.0 / rate);
        for (int ch = 0; ch < 2; ++ch)
        {
            // A bass shelf: the coefficients give a gain of 16 / 2 = 8 at DC and 1 at Nyquist.
            emphasis[(size_t) ch] = { (k + 8) / (k + 1), (8 - k) / (k + 1), (1 - k) / (k + 1) };
            // The exact inverse of the shelf above, with numerator and denominator swapped. Where
            // the tanh between them does nothing, the pair cancels out.
            deEmphasis[(size_t) ch] = { (k + 1) / (k + 8), (1 - k) / (k + 8), (8 - k) / (k + 8) };
        }
        // Pole of a 2 Hz DC blocker, about 0.99974 at 48 kHz.
        dcR = std::exp (-2.0 * M_PI * 2.0 / rate);
    }

    // s1 takes in the old s2 before s2 is overwritten; swapping the two lines would change the
    // filter. The order of operations matters too, as the test without preamp expects equal
    // doubles.
    double run (int ch, int slot, double x)
    {
        const auto& c = filters[(size_t) ch][(size_t) slot];
        auto& s = states[(size_t) ch][(size_t) slot];
        const auto y = c.b0 * x + s.s1;
        s.s1 = c.b1 * x - c.a1 * y + s.s2;
        s.s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    // High pass, seven bands in series, then low pass. The pass filters sit outside the blend, so
    // e switches the bands alone.
    double chain (int ch, double u, double e)
    {
        const auto h = hp ? run (ch, 7, u) : u;
        auto v = h;
        for (int b = 0; b < 7; ++b)
            v = run (ch, b, v);
        // e = 0 gives the signal before the bands, 1 the one after them and 0.5 the middle. The
        // bands run in each case, so their states stay current while the EQ is out.
        const auto z = h + e * (v - h);
        return lp ? run (ch, 8, z) : z;
    }

    static double shelf (Shelf& f, double x)
    {
        const auto y = f.b0 * x + f.b1 * f.x1 - f.a1 * f.y1;
        f.x1 = x;
        f.y1 = y;
        return y;
    }

    // Handles one sub-block in place: input saturation, filter chain, output saturation. States
    // stay in the struct, so consecutive calls continue one signal.
    void process (double* left, double* right, const ChannelCore::SubBlock& b)
    {
        // The preamp is judged for the whole sub-block: one sample with clean or iron above zero
        // switches both of its stages on throughout.
        bool active = false;
        for (int i = 0; i < b.numSamples; ++i)
            active |= b.clean[i] > 0 || b.iron[i] > 0;

        // When the preamp comes back on, its shelves and DC blockers start from zero instead of
        // from history left over from before it was off. lastW, t0 and q may stay, as they depend
        // on the controls and not on the signal.
        if (active && ! wasActive)
            for (int ch = 0; ch < 2; ++ch)
            {
                emphasis[(size_t) ch].x1 = emphasis[(size_t) ch].y1 = 0;
                deEmphasis[(size_t) ch].x1 = deEmphasis[(size_t) ch].y1 = 0;
                dcX1[(size_t) ch] = dcY1[(size_t) ch] = 0;
            }
        wasActive = active;

        const auto tol = b.tolerance;
        for (int k = 0; k < (b.numSamples << b.factorShift); ++k)
        {
            // Controls come at the host rate, audio at the oversampled one. With shift 2, frames 0
            // to 3 read entry 0 and frames 4 to 7 entry 1.
            const auto i = k >> b.factorShift;
            double x[2] { left[k], right[k] };
            const auto c = b.clean[i], n = b.iron[i], g = b.drive[i];

            if (active)
            {
                const auto p = 0.04984 * c + 0.17485 * n;
                // Tolerance moves the channels apart in opposite directions: at 0.5 the factors
                // are 0.96 on the left and 1.04 on the right.
                const double a[2] { (1 - 0.08 * tol) * p * g, (1 + 0.08 * tol) * p * g };
                for (int ch = 0; ch < 2; ++ch)
                {
                    auto u = shelf (emphasis[(size_t) ch], x[ch]);
                    // Dividing by a[ch] keeps small signals at unit gain. For a drive near zero
                    // the curve tends to u itself, so the step is skipped and there is no division
                    // by zero.
                    if (a[ch] > 1e-9)
                        u = std::tanh (a[ch] * u) / a[ch];
                    x[ch] = shelf (deEmphasis[(size_t) ch], u);
                }
            }

            // Half sum and half difference go through separate filter sets, and m + s and m - s
            // bring left and right back without a gain change. Modes 0 and 1 share the other
            // branch; what sets them apart is the filters loaded for channel 1.
            if (b.mode == 2)
            {
                const auto m = chain (0, (x[0] + x[1]) * 0.5, b.eqIn[i]);
                const auto s = chain (1, (x[0] - x[1]) * 0.5, b.eqIn[i]);
                x[0] = m + s;
                x[1] = m - s;
            }
            else
            {
                x[0] = chain (0, x[0], b.eqIn[i]);
                x[1] = chain (1, x[1], b.eqIn[i]);
            }

            if (active)
            {
                // Drive multiplies the width but divides the bias, so their product, which sets
                // the working point on the tanh, does not move with the drive.
                const auto width = 0.15872 * c + 0.42765 * n, bias = 0.1782 * c + 0.0305 * n;
                const double w[2] { (1 + 0.08 * tol) * width * g, (1 - 0.08 * tol) * width * g };
                const double bb[2] { (1 - 0.15 * tol) * bias / g, (1 + 0.15 * tol) * bias / g };

                for (size_t ch = 0; ch < 2; ++ch)
                {
                    auto shaped = x[ch];
                    if (w[ch] > 1e-9)
                    {
                        // t0 and q depend on these two values alone, so they are worked out again
                        // just when one has changed.
                        if (w[ch] != lastW[ch] || bb[ch] != lastB[ch])
                        {
                            lastW[ch] = w[ch];
                            lastB[ch] = bb[ch];
                            t0[ch] = std::tanh (bb[ch] * w[ch]);
                            // The slope of the tanh at x = 0 is (1 - t0 * t0) * w. Dividing by it
                            // gives small signals unit gain, and taking off t0 maps silence to
                            // zero.
                            q[ch] = 1.0 / ((1.0 - t0[ch] * t0[ch]) * w[ch]);
                        }
                        shaped = (std::tanh ((bb[ch] + x[ch]) * w[ch]) - t0[ch]) * q[ch];
                    }
                    // Only what the shaper added goes through the DC blocker, and the result is
                    // put back on top of x. The bias offset is removed while the signal's own low
                    // end stays as it was.
                    const auto r = shaped - x[ch];
                    const auto out = dcR * dcY1[ch] + r - dcX1[ch];
                    dcX1[ch] = r;
                    dcY1[ch] = out;
                    x[ch] += out;
                }
            }

            left[k] = x[0];
            right[k] = x[1];
        }
    }
};

// One setup of the comparison. The audio runs at 48 kHz times two to the power of factorShift.
struct Case
{
    const char* what;
    int mode, factorShift, hpf, lpf;
    double tolerance;
    int preamp;  // 0 off, 1 clean, 2 iron, 3 fading between them
};
} // namespace

TEST (ChannelCore, MatchesThePlainFormulas)
{
    const Case cases[] {
        { "stereo 1x, no preamp", 0, 0, 0, 0, 0.0, 0 },
        { "L/R 2x, pass filters, no preamp", 1, 1, 2, 2, 0.3, 0 },
        { "M/S 4x, pass filters, no preamp", 2, 2, 4, 4, 0.0, 0 },
        { "stereo 2x, clean", 0, 1, 1, 0, 0.0, 1 },
        { "L/R 4x, iron, tolerance", 1, 2, 3, 3, 0.8, 2 },
        { "M/S 1x, preamp fading", 2, 0, 0, 1, 0.5, 3 },
    };

    for (const auto& c : cases)
    {
        const auto rate = 48000.0 * (1 << c.factorShift);
        ChannelCore core;
        Reference ref;
        core.setPreampFiltersForRate (rate);
        ref.setRate (rate);
        core.updatePassFilters (c.hpf, c.lpf, rate);
        // Whether a pass filter is on is taken from the core, so this test covers the processing
        // and not that decision.
        ref.hp = core.highPassOn (0);
        ref.lp = core.lowPassOn (0);

        PassiveBands d0, d1;
        auto record = BandShape::fromFocus (0.3);
        d0.design (rate, { 4, -3, 6, -8, 2, 5, -6 }, record);
        // Applied after d0 has been designed, so the tolerance affects the second channel's bands
        // alone.
        record.applyTolerance (c.tolerance, 1);
        d1.design (rate, { -2, 5, -1, 7, -4, 3, 8 }, record);
        core.loadBandCoefficients (0, d0);
        core.loadBandCoefficients (1, d1);

        // Copies the core's finished coefficients, so it must come after the pass filters and
        // bands are loaded. A difference in the output can then come only from the processing.
        for (int ch = 0; ch < 2; ++ch)
            for (int slot = 0; slot < 9; ++slot)
                ref.filters[(size_t) ch][(size_t) slot] = core.chainFilter (ch, slot);

        juce::Random random (5);
        double maxDiff = 0.0;
        bool identical = true;

        for (int block = 0; block < 40; ++block)
        {
            // Random lengths from 1 to 64 frames, with states carried over 40 blocks, also cover
            // odd and very short sub-blocks.
            const auto m = 1 + random.nextInt (64);
            std::array<double, 64> eq {}, clean {}, iron {}, drive {};
            for (size_t i = 0; i < (size_t) m; ++i)
            {
                // Blocks 3, 10, 17 and so on run with the bands half in, which exercises the
                // blend.
                eq[i] = block % 7 == 3 ? 0.5 : 1.0;
                // Stays between 0 and 1. In the fading case iron gets the rest, so the two weights
                // add up to 1.
                const auto fade = std::abs (std::sin (0.01 * (block * 64 + (int) i)));
                clean[i] = c.preamp == 1 ? 1.0 : c.preamp == 3 ? fade : 0.0;
                iron[i] = c.preamp == 2 ? 1.0 : c.preamp == 3 ? 1.0 - fade : 0.0;
                // Swings between -6 and +6 dB, a factor of about 0.5 to 2, so the cached shaper
                // values have to be renewed within a block.
                drive[i] = std::pow (10.0, (6.0 * std::sin (0.003 * (block * 64 + (int) i))) / 20.0);
            }

            ChannelCore::SubBlock sb { eq.data(), clean.data(), iron.data(), drive.data(), m, c.factorShift, c.tolerance, c.mode };

            const auto total = m << c.factorShift;
            std::vector<double> l ((size_t) total), r ((size_t) total);
            for (size_t k = 0; k < (size_t) total; ++k)
            {
                l[k] = 1.5 * (random.nextDouble() - 0.5);
                r[k] = 1.5 * (random.nextDouble() - 0.5);
            }
            // Taken before the core runs, because l and r are later overwritten with its output.
            auto refL = l, refR = r;

            // The core works on frames that hold both channels, the reference on two separate
            // rows.
            std::vector<ChannelCore::Pair> frames ((size_t) total);
            for (size_t k = 0; k < (size_t) total; ++k)
                frames[k] = ChannelCore::Pair { l[k], r[k] };

            core.process (frames.data(), sb);
            ref.process (refL.data(), refR.data(), sb);

            for (size_t k = 0; k < (size_t) total; ++k)
            {
                l[k] = frames[k][0];
                r[k] = frames[k][1];
            }

            for (size_t k = 0; k < (size_t) total; ++k)
            {
                identical &= l[k] == refL[k] && r[k] == refR[k];
                maxDiff = std::max ({ maxDiff, std::abs (l[k] - refL[k]), std::abs (r[k] - refR[k]) });
            }
        }

        // Without the preamp the arithmetic is the same operation for operation; the
        // preamp's vectorised tanh may differ from the scalar one by a few ulps.
        if (c.preamp == 0)
            EXPECT_TRUE (identical) << c.what;
        else
            EXPECT_LT (maxDiff, 1e-10) << c.what;
    }
}

TEST (ChannelCore, AutoGainEstimateFollowsItsFormula)
{
    // The weighted power average of the summed band response over 24 log-spaced points.
    for (double rate : { 44100.0, 96000.0, 16000.0 })
    {
        // Oversampling is off here, so the bands are designed for the host rate that is also
        // passed to responseDb below.
        kalvex::test::EngineRig rig;
        const float gains[] { 6, -4, 8, 3, -8, 5, 7 };
        for (size_t b = 0; b < 7; ++b)
            rig.set (ids::gainA[b], gains[b]);
        rig.set (ids::os, 0);
        rig.prepare (rate, 512);

        const auto& design = rig.engine().bandDesign (0);
        double power = 0, weights = 0;
        for (int j = 0; j < 24; ++j)
        {
            // The centres of 24 equal log steps between 40 Hz and 16 kHz: the first is near 45 Hz,
            // the last near 14.1 kHz.
            const auto f = 40.0 * std::pow (400.0, (j + 0.5) / 24.0);
            // Points too close to Nyquist don't count. At 16 kHz the limit is 7200 Hz and cuts the
            // list short; at 44.1 kHz it is 19845 Hz and all 24 points remain. The frequencies
            // rise, so the loop can end here.
            if (f >= 0.45 * rate)
                break;
            const auto s = design.responseDb (f, rate);
            // Gives the low end less say: 0.5 at 100 Hz, about 0.17 at the first point and close
            // to 1 in the treble.
            const auto weight = f * f / (f * f + 10000.0);
            power += std::pow (10.0, s / 10.0) * weight;
            weights += weight;
        }

        // Dividing by the sum of the weights used keeps the average right when points were
        // dropped.
        EXPECT_NEAR (rig.engine().getAutoGainEstimate(), 10.0 * std::log10 (power / weights), 1e-12) << rate;
    }
}

TEST (ChannelCore, ControlsAtRestAreReadFromTheFirstEntriesOfTheirRows)
{
    // The block engine fills only the first entry of rows whose ramps rest; the core
    // must then compute exactly what constant rows give.
    for (int preamp : { 0, 1, 2 })
        for (int shift : { 0, 2 })
        {
            const auto rate = 48000.0 * (1 << shift);
            // Both cores get the same filters and the same audio; they differ only in how their
            // controls are handed over.
            ChannelCore full, resting;

            for (auto* core : { &full, &resting })
            {
                core->setPreampFiltersForRate (rate);
                core->updatePassFilters (2, 3, rate);
                PassiveBands d;
                d.design (rate, { 4, -3, 6, -8, 2, 5, -6 }, BandShape::fromFocus (0.3));
                core->loadBandCoefficients (0, d);
                core->loadBandCoefficients (1, d);
            }

            juce::Random random (9);

            for (int block = 0; block < 12; ++block)
            {
                const auto m = 1 + random.nextInt (64);
                // Half-way values matter here: eq at 0.75 makes the blend do real work, and a
                // drive of 1.7 differs from a neutral 1.
                const double eq = 0.75, clean = preamp == 1 ? 1.0 : 0.0, iron = preamp == 2 ? 1.0 : 0.0, drive = 1.7;
                std::array<double, 64> eqRow, cleanRow, ironRow, driveRow;
                eqRow.fill (eq);
                cleanRow.fill (clean);
                ironRow.fill (iron);
                driveRow.fill (drive);

                // Only the first entries are meaningful for the resting core.
                std::array<double, 64> eqFirst, cleanFirst, ironFirst, driveFirst;
                // A read past the first entry would pick up a NaN, which spreads through the
                // arithmetic into the output and makes the comparison fail.
                for (auto* row : { &eqFirst, &cleanFirst, &ironFirst, &driveFirst })
                    row->fill (std::numeric_limits<double>::quiet_NaN());
                eqFirst[0] = eq;
                cleanFirst[0] = clean;
                ironFirst[0] = iron;
                driveFirst[0] = drive;

                // The mode changes with each block, so stereo, L/R and M/S are all covered while
                // the filter states run on.
                ChannelCore::SubBlock a { eqRow.data(), cleanRow.data(), ironRow.data(), driveRow.data(), m, shift, 0.4, block % 3 };
                // Length, shift, tolerance and mode are copied, then the four rows are swapped for
                // those with one valid entry.
                auto b = a;
                b.eqIn = eqFirst.data();
                b.clean = cleanFirst.data();
                b.iron = ironFirst.data();
                b.drive = driveFirst.data();
                // Tells the core that entry 0 holds for the whole sub-block; without it the NaNs
                // would be read as controls.
                b.controlsRest = true;

                std::vector<ChannelCore::Pair> x ((size_t) (m << shift));
                for (auto& f : x)
                    f = ChannelCore::Pair { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };
                auto y = x;

                full.process (x.data(), a);
                resting.process (y.data(), b);
                // Compares bits, so both ways of reading the controls must lead to the same
                // arithmetic. It stops at the first mismatch, because the states differ from there
                // on.
                ASSERT_EQ (std::memcmp (x.data(), y.data(), sizeof (ChannelCore::Pair) * x.size()), 0)
                    << "preamp " << preamp << " shift " << shift << " block " << block;
            }
        }
}
