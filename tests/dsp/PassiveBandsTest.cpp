// The band network maths: focus records, tolerance spread, coupling, band designs,
// the 7 by 7 solve and the summed design, checked against worked examples.

#include "core/dsp/PassiveBands.h"
#include "core/params/ParameterLayout.h"

#include "StablePoles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

using namespace kalvex;

namespace
{
/** A band's filter at the rate: its angle there, then its design. */
Biquad designAt (double rate, int band, double gainDb, const BandShape& record)
{
    return designBand (BandAngle::at (rate, band, record), band, gainDb, record);
}

/** The elimination of solveLinear7 written plainly (rows swapped in place, each row
    updated from the pivot column on): the reference it matches bit for bit. */
bool solveLinear7Plain (LinearSystem7& m, BandGains& x) noexcept
{
    constexpr int n = 7;

    for (int c = 0; c < n; ++c)
    {
        auto pivot = c;

        // Picks the row with the largest magnitude in column c. The strict comparison keeps the
        // first of equal candidates, so ties go to the lowest row; another tie rule would change
        // the row order, and with it the rounding that the bit-for-bit test compares.
        for (int r = c + 1; r < n; ++r)
            if (std::abs (m[(size_t) r][(size_t) c]) > std::abs (m[(size_t) pivot][(size_t) c]))
                pivot = r;

        // Gives up when even the best pivot is practically zero. This returns before x is
        // assigned, so a caller's x keeps its old contents on failure.
        if (std::abs (m[(size_t) pivot][(size_t) c]) < 1e-12)
            return false;

        // Swaps whole rows, so the right-hand side in column 7 moves along with its equation. The
        // reference below is taken after the swap and therefore names the pivot row.
        std::swap (m[(size_t) pivot], m[(size_t) c]);
        const auto& row = m[(size_t) c];

        for (int r = c + 1; r < n; ++r)
        {
            auto& target = m[(size_t) r];
            const auto factor = target[(size_t) c] / row[(size_t) c];

            // The upper bound is inclusive because column n holds the right-hand side, which must
            // get the same row operation as the coefficients.
            for (int k = c; k <= n; ++k)
                target[(size_t) k] -= factor * row[(size_t) k];
        }
    }

    BandGains solution {};

    // Back substitution from the last unknown up: row r then needs just the solutions r + 1 to 6,
    // which are already known. The terms are subtracted in ascending k; another order could round
    // differently in the last bit.
    for (int r = n - 1; r >= 0; --r)
    {
        const auto& row = m[(size_t) r];
        auto sum = row[(size_t) n];

        for (int k = r + 1; k < n; ++k)
            sum -= row[(size_t) k] * solution[(size_t) k];

        solution[(size_t) r] = sum / row[(size_t) r];
    }

    x = solution;
    return true;
}

BandGains only (int band, double gain)
{
    BandGains g {};
    g[(size_t) band] = gain;
    return g;
}

BandGains all (double gain)
{
    BandGains g {};
    g.fill (gain);
    return g;
}

/** Q of a designed peaking filter, read back from its coefficients. */
double peakingQ (const Biquad& b, double rate, double centre, double gainDb)
{
    // With alpha = sin(w) / (2 Q), the normalised a2 is (1 - alpha/a) / (1 + alpha/a), so (1 - a2)
    // / (1 + a2) gives alpha/a back. Multiplying by a and solving for Q undoes the design. At 0 dB
    // a is 1 and the Q can still be read, because it survives in the denominator.
    const auto a = std::pow (10.0, gainDb / 40.0);
    const auto alphaOverA = (1.0 - b.a2) / (1.0 + b.a2);
    const auto w = 2.0 * M_PI * centre / rate;
    return std::sin (w) / (2.0 * alphaOverA * a);
}
} // namespace

TEST (BandShape, FocusRecords)
{
    struct Case { double focus, qScale, c1, c2; };
    // The quarter points pin down the interpolation on either side of 0.5: qScale moves
    // geometrically (0.25 gives the square root of 0.65, 0.75 that of 2), while c1 and c2 move
    // linearly (0.505 is midway between 0.55 and 0.46, 0.33 midway between 0.46 and 0.20).
    const Case cases[] {
        { 0.0, 0.65, 0.55, 0.12 },
        { 0.25, std::pow (0.65, 0.5), 0.505, 0.10 },
        { 0.5, 1.0, 0.46, 0.08 },
        { 0.75, std::sqrt (2.0), 0.33, 0.05 },
        { 1.0, 2.0, 0.20, 0.02 },
        { -3.0, 0.65, 0.55, 0.12 },  // clamped
        { 7.0, 2.0, 0.20, 0.02 },
    };

    for (const auto& c : cases)
    {
        const auto s = BandShape::fromFocus (c.focus);
        EXPECT_NEAR (s.qScale, c.qScale, 1e-12) << c.focus;
        EXPECT_NEAR (s.c1, c.c1, 1e-12) << c.focus;
        EXPECT_NEAR (s.c2, c.c2, 1e-12) << c.focus;

        for (int i = 0; i < 7; ++i)
        {
            // Exact comparison: focus must leave the per-band multipliers at 1, since shape and
            // tolerance are put on the record afterwards.
            EXPECT_EQ (s.shape[(size_t) i], 1.0);
            EXPECT_EQ (s.freqMul[(size_t) i], 1.0);
            EXPECT_EQ (s.gainMul[(size_t) i], 1.0);
        }
    }
}

TEST (BandShape, ToleranceSpreadDetunesTheTwoDesignsInOppositeDirections)
{
    auto left = BandShape::fromFocus (0.5);
    auto right = left;
    // The second argument picks the sign: design 0 subtracts the pattern and design 1 adds it. At
    // full amount band 0 has frequency multipliers of 1 - 0.02 x 0.7 = 0.986 on the left and 1.014
    // on the right.
    left.applyTolerance (1.0, 0);
    right.applyTolerance (1.0, 1);

    const double freqPattern[] { 0.7, -1.0, 0.35, -0.55, 0.9, -0.25, 0.6 };
    const double gainPattern[] { -0.6, 0.8, -0.95, 0.4, -0.3, 1.0, -0.7 };

    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_NEAR (left.freqMul[i], 1.0 - 0.02 * freqPattern[i], 1e-15) << i;
        EXPECT_NEAR (right.freqMul[i], 1.0 + 0.02 * freqPattern[i], 1e-15) << i;
        EXPECT_NEAR (left.gainMul[i], 1.0 - 0.03 * gainPattern[i], 1e-15) << i;
        EXPECT_NEAR (right.gainMul[i], 1.0 + 0.03 * gainPattern[i], 1e-15) << i;
    }

    // Up to 3.6 % apart in frequency (band 4) and 6 % in gain (band 5).
    EXPECT_NEAR (right.freqMul[4] - left.freqMul[4], 0.036, 1e-12);
    EXPECT_NEAR (right.gainMul[5] - left.gainMul[5], 0.06, 1e-12);

    // An amount of zero must leave the record exactly equal to the fresh one, not merely close to
    // it.
    auto untouched = BandShape::fromFocus (0.5);
    untouched.applyTolerance (0.0, 1);
    EXPECT_EQ (untouched, BandShape::fromFocus (0.5));
}

TEST (PassiveBands, CouplingAndSoftLimit)
{
    const auto neutral = BandShape::fromFocus (0.5);
    auto wide = neutral;
    wide.shape[3] = 0.65;
    auto tight = neutral;
    tight.shape[3] = 1.6;

    struct Case { const char* what; BandGains targets; BandShape record; BandGains expected; double tolerance; };
    // A raised band spills c1 of its gain to the first neighbours and c2 to the second: 8 x 0.46 =
    // 3.68 and 8 x 0.08 = 0.64, while the 8 itself is bent to 7.886. The shape of the raised band
    // scales the spill, by about 1.4 at 0.65 (0.46 becomes 0.644) and by 0.5 at 1.6 (0.23). In the
    // last case 0.55 x 1.4 = 0.77 would exceed the cap, so 0.7 is expected.
    const Case cases[] {
        { "a800 +8", only (3, 8.0), neutral, { 0, 0.64, 3.68, 7.886, 3.68, 0.64, 0 }, 5e-4 },
        { "a800 +1 wide", only (3, 1.0), wide, { 0, 0.112, 0.644, 1, 0.644, 0.112, 0 }, 1e-3 },
        { "a800 +1 tight", only (3, 1.0), tight, { 0, 0.04, 0.23, 1, 0.23, 0.04, 0 }, 1e-12 },
        { "a800 -8", only (3, -8.0), neutral, { 0, -0.64, -3.68, -7.886, -3.68, -0.64, 0 }, 5e-4 },
        { "first neighbour capped at 0.7", only (3, 1.0),
          [] { auto s = BandShape::fromFocus (0.0); s.shape[3] = 0.65; return s; }(),
          { 0, 0.168, 0.7, 1, 0.7, 0.168, 0 }, 1e-3 },
    };

    for (const auto& c : cases)
    {
        const auto e = coupleGains (c.targets, c.record);
        for (size_t i = 0; i < 7; ++i)
            EXPECT_NEAR (e[i], c.expected[i], c.tolerance) << c.what << " band " << i;
    }

    // Every band at +8: raw sums up to 16.6 dB, bent to 9.37 .. 9.5 dB.
    const auto e = coupleGains (all (8.0), neutral);
    // An inner band with two neighbours on each side sums to 8 x (1 + 2 x 0.46 + 2 x 0.08) = 16.64
    // dB, an end band to 8 x 1.54 = 12.32 dB. The narrow range checked here shows how hard the
    // limit flattens that difference.
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_GE (e[i], 9.37) << i;
        EXPECT_LT (e[i], 9.5) << i;
    }
}

TEST (PassiveBands, BandDesignsFollowGainAndShape)
{
    const double rate = 96000.0;
    const auto neutral = BandShape::fromFocus (0.5);
    auto wide = neutral;
    wide.shape.fill (0.65);
    auto tight = neutral;
    tight.shape.fill (1.6);

    // Peaking bands: gain at the centre, Q growing 1.35 times at 8 dB, times the shape.
    for (int band = 0; band < 6; ++band)
    {
        const auto centre = bandCentres[(size_t) band];
        const auto b = designAt (rate, band, 8.0, neutral);
        EXPECT_NEAR (b.magnitudeDb (ProbePoint::at (centre, rate)), 8.0, 1e-9) << band;
        // The expected Q is 1 + 0.04375 x 8 = 1.35 at neutral focus and shape, and falls back to 1
        // at 0 dB.
        EXPECT_NEAR (peakingQ (b, rate, centre, 8.0), 1.35, 1e-9) << band;
        EXPECT_NEAR (peakingQ (designAt (rate, band, 8.0, wide), rate, centre, 8.0), 1.35 * 0.65, 1e-9) << band;
        EXPECT_NEAR (peakingQ (designAt (rate, band, 0.0, neutral), rate, centre, 0.0), 1.0, 1e-9) << band;
    }

    // The shelf: half its gain at the corner, which the shape moves; full gain far above.
    struct Shelf { const BandShape* record; double corner; };
    // The corner follows the square root of the shape: 9500 x sqrt(0.65) is about 7659 Hz and 9500
    // x sqrt(1.6) about 12017 Hz. The corners are rounded to whole hertz, which the 0.01 dB
    // tolerance absorbs.
    for (const auto& s : { Shelf { &neutral, 9500.0 }, Shelf { &wide, 7659.0 }, Shelf { &tight, 12017.0 } })
    {
        const auto b = designAt (rate, 6, 8.0, *s.record);
        EXPECT_NEAR (b.magnitudeDb (ProbePoint::at (s.corner, rate)), 4.0, 0.01) << s.corner;
        EXPECT_NEAR (b.magnitudeDb (ProbePoint::at (20.0, rate)), 0.0, 0.01);
    }

    // Zero gain: numerator equals denominator.
    for (int band = 0; band < 7; ++band)
    {
        const auto b = designAt (rate, band, 0.0, neutral);
        // Exact equality is possible because a gain of 0 makes the amplitude factor 1, so
        // numerator and denominator go through the same arithmetic. The exactly flat response in
        // the worked examples rests on this.
        EXPECT_EQ (b.b0, 1.0) << band;
        EXPECT_EQ (b.b1, b.a1) << band;
        EXPECT_EQ (b.b2, b.a2) << band;
    }
}

TEST (PassiveBands, SolveLinear7)
{
    // A system needing row swaps: zero on the first diagonal element.
    LinearSystem7 m {};
    const BandGains expected { 1, -2, 3, -4, 5, -6, 7 };

    for (size_t r = 0; r < 7; ++r)
        for (size_t c = 0; c < 7; ++c)
            m[r][c] = (r == c ? 4.0 : 1.0 / (1.0 + (double) (r + c)));
    m[0][0] = 0.0;

    for (size_t r = 0; r < 7; ++r)
    {
        // The right-hand side is built from the known solution, after the zero was put on the
        // diagonal, so the system stays consistent with it.
        m[r][7] = 0.0;
        for (size_t c = 0; c < 7; ++c)
            m[r][7] += m[r][c] * expected[c];
    }

    BandGains x {};
    ASSERT_TRUE (solveLinear7 (m, x));
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR (x[i], expected[i], 1e-12) << i;

    // Singular (two equal rows): failure, x untouched.
    LinearSystem7 singular {};
    for (size_t r = 0; r < 7; ++r)
        singular[r][r] = 1.0;
    // Rows 5 and 6 now both have their 1 in column 6, so column 5 has no pivot left and
    // elimination must stop there.
    singular[5] = singular[6];

    BandGains kept = all (42.0);
    EXPECT_FALSE (solveLinear7 (singular, kept));
    for (auto v : kept)
        EXPECT_EQ (v, 42.0);
}

TEST (PassiveBands, SolveLinear7MatchesThePlainEliminationBitForBit)
{
    // Random systems, systems of small integers (ties between pivot candidates, zero
    // pivots that force swaps) and singular ones: the same answer to the last bit.
    juce::Random random (21);

    for (int n = 0; n < 3000; ++n)
    {
        LinearSystem7 m {};
        // A third of the systems hold doubles from -10 to 10, the rest integers from -2 to 2. The
        // fill covers all eight columns, right-hand side included.
        const auto kind = n % 3;

        for (auto& row : m)
            for (auto& v : row)
                v = kind == 0 ? 20.0 * random.nextDouble() - 10.0 : (double) (random.nextInt (5) - 2);

        if (n % 7 == 0)
            m[(size_t) random.nextInt (7)] = m[(size_t) random.nextInt (7)];  // often singular

        // The copy has to be made before either solver runs, since the plain elimination
        // overwrites the system it is given.
        auto plainSystem = m;
        // Both results start from the same value, so the byte comparison also holds for failed
        // solves, where each solver must leave its output alone.
        BandGains fast = all (42.0), plain = all (42.0);
        const auto fastSolved = solveLinear7 (m, fast);
        const auto plainSolved = solveLinear7Plain (plainSystem, plain);

        ASSERT_EQ (fastSolved, plainSolved) << n;
        // Comparing bytes is stricter than ==: it also tells 0.0 from -0.0.
        ASSERT_EQ (std::memcmp (fast.data(), plain.data(), sizeof (fast)), 0) << n;
    }
}

TEST (PassiveBands, WorkedExamples)
{
    const auto neutral = BandShape::fromFocus (0.5);

    struct Case
    {
        const char* what;
        double rate;
        BandGains gains;
        BandGains applied;       // expected applied gains
        double appliedTolerance;
    };

    // For +8 on band 3 the applied gain is 7.04, below the coupled target of 7.886, because the
    // skirts of the neighbouring filters already lift 800 Hz. A tolerance of 0.0 in the flat cases
    // demands exact zeros.
    const Case cases[] {
        { "flat", 96000.0, all (0.0), all (0.0), 0.0 },
        { "a800 +8", 96000.0, only (3, 8.0), { -0.08, 0.08, 2.73, 7.04, 2.73, 0.11, -0.11 }, 0.01 },
        { "flat at 44.1k", 44100.0, all (0.0), all (0.0), 0.0 },
    };

    for (const auto& c : cases)
    {
        PassiveBands design;
        design.design (c.rate, c.gains, neutral);
        const auto wanted = coupleGains (c.gains, neutral);

        for (size_t i = 0; i < 7; ++i)
        {
            EXPECT_NEAR (design.appliedGains()[i], c.applied[i], c.appliedTolerance) << c.what << " band " << i;
            // This is the purpose of the solve: the summed response, not the single filters, has
            // to meet the coupled targets at the probes.
            EXPECT_NEAR (design.responseDb (probeFrequencies[i], c.rate), wanted[i], 0.01) << c.what << " probe " << i;
        }
    }

    // All gains 0: exactly flat everywhere.
    PassiveBands flat;
    flat.design (48000.0, all (0.0), neutral);
    for (double hz : { 10.0, 50.0, 1000.0, 12500.0, 23000.0 })
        EXPECT_EQ (flat.responseDb (hz, 48000.0), 0.0) << hz;

    // Every band at +8: peaking bands near 7.3 .. 8.4 dB, the shelf near 11.3 dB, all inside the clamp.
    PassiveBands full;
    full.design (96000.0, all (8.0), neutral);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_GT (full.appliedGains()[i], 7.2) << i;
        EXPECT_LT (full.appliedGains()[i], 8.5) << i;
    }
    // The 12.5 kHz probe lies not far above the 9.5 kHz corner, where the shelf has yet to reach
    // its full gain, so it needs more than its coupled target of under 9.5 dB.
    EXPECT_NEAR (full.appliedGains()[6], 11.3, 0.1);
    for (auto g : full.appliedGains())
        EXPECT_LE (std::abs (g), 12.0);
}

TEST (PassiveBands, SingularSystemFallsBackToTheCoupledTargets)
{
    // Identical probe frequencies for two bands make the system singular: the design
    // then uses the coupled targets themselves (still clamped to 12 dB).
    auto record = BandShape::fromFocus (0.5);
    PassiveBands design;
    design.design (8000.0, all (8.0), record);  // 5 kHz and 12.5 kHz probes both held at 3.6 kHz

    // These targets stay below 9.5 dB, so the 12 dB clamp does not alter them and they can be
    // compared directly with the applied gains.
    const auto wanted = coupleGains (all (8.0), record);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_DOUBLE_EQ (design.appliedGains()[i], wanted[i]) << i;
}

TEST (PassiveBands, DesignsStayBelowNyquistAtLowRates)
{
    // At low rates the shelf corner (9500 Hz times sqrt(shape) times its tolerance
    // multiplier), the peaking centres and the probes would reach Nyquist; every one
    // of them is held at 0.45 of the rate so that the filters stay stable.
    for (double base : { 8000.0, 11025.0, 16000.0, 22050.0 })
        for (int factor : { 1, 2, 4 })
            for (double shape : { 0.65, 1.0, 1.6 })
                for (int d : { 0, 1 })
                {
                    const auto rate = base * factor;
                    // Focus 1.0 doubles the Q, which puts the poles of the peaking bands closest
                    // to the unit circle.
                    auto record = BandShape::fromFocus (1.0);
                    record.shape.fill (shape);
                    // Both directions are tried because the spread raises a band's frequency in
                    // one design and lowers it in the other. At 22050 Hz, shape 1.6 and d = 1 the
                    // shelf corner would be about 12017 x 1.012 = 12161 Hz, so it is held at
                    // 9922.5 Hz.
                    record.applyTolerance (1.0, d);

                    PassiveBands design;
                    design.design (rate, all (8.0), record);

                    for (size_t i = 0; i < 7; ++i)
                    {
                        const auto& b = design.filters()[i];
                        EXPECT_TRUE (test::hasStablePoles (b)) << rate << " band " << i << " shape " << shape;
                        EXPECT_TRUE (std::isfinite (design.appliedGains()[i]));
                        EXPECT_LE (std::abs (design.appliedGains()[i]), 12.0);
                    }

                    for (double hz : { 20.0, 1000.0, 0.45 * rate })
                        EXPECT_TRUE (std::isfinite (design.responseDb (hz, rate)));
                }
}

TEST (PassFilters, QOfPointSixAtTheCorner)
{
    for (double rate : { 44100.0, 88200.0, 192000.0 })
    {
        for (int h = 1; h <= 4; ++h)
        {
            const auto f = highPassFrequency (h);
            // The gain of a second-order pass filter at its corner equals its Q, so 0.6 shows up
            // as about -4.44 dB at each rate.
            EXPECT_NEAR (designHighPass (f, rate).magnitudeDb (ProbePoint::at (f, rate)), 20.0 * std::log10 (0.6), 1e-6);
        }

        for (int l = 1; l <= 4; ++l)
        {
            const auto f = lowPassFrequency (l);
            // At 44.1 kHz this includes the first low-pass, which lowPassIsUsable rejects there.
            // The design itself must still put the corner at the requested frequency, so the check
            // for usability belongs to the caller.
            EXPECT_NEAR (designLowPass (f, rate).magnitudeDb (ProbePoint::at (f, rate)), 20.0 * std::log10 (0.6), 1e-6);
        }
    }

    EXPECT_FALSE (lowPassIsUsable (1, 44100.0));  // 0.45 x 44100 = 19845 < 20000
    EXPECT_TRUE (lowPassIsUsable (1, 88200.0));
    EXPECT_TRUE (lowPassIsUsable (2, 44100.0));
    // Index 0 is refused even though the 0.45 ceiling would be 43200 Hz here.
    EXPECT_FALSE (lowPassIsUsable (0, 96000.0));
}

namespace
{
struct Reference
{
    BandGains applied {};
    std::array<Biquad, 7> filters {};
};

/** One band's filter straight from the formulas (with the 0.45 x rate ceiling). */
Biquad referenceBand (double rate, int band, double g, const BandShape& r)
{
    const auto i = (size_t) band;
    const auto a = std::pow (10.0, g / 40.0);
    const double centres[] { 50, 130, 320, 800, 2000, 5000 };
    Biquad q;

    if (band < 6)
    {
        const auto f = std::min (centres[i] * r.freqMul[i], 0.45 * rate);
        const auto w = 2.0 * M_PI * f / rate;
        // The Q depends on the size of the gain, not its sign, so a boost and a cut of equal size
        // get the same width.
        const auto bandQ = (1.0 + 0.04375 * std::abs (g)) * r.shape[i] * r.qScale;
        const auto alpha = std::sin (w) / (2.0 * bandQ);
        const auto a0 = 1.0 + alpha / a;
        // The order is b0, b1, b2, a1, a2, all divided by a0. For a peaking filter b1 and a1 are
        // the same number.
        q = { (1.0 + alpha * a) / a0, -2.0 * std::cos (w) / a0, (1.0 - alpha * a) / a0, -2.0 * std::cos (w) / a0,
              (1.0 - alpha / a) / a0 };
        return q;
    }

    const auto f = std::min (9500.0 * std::sqrt (r.shape[6]) * r.freqMul[6], 0.45 * rate);
    const auto w = 2.0 * M_PI * f / rate, c = std::cos (w);
    // This is sin(w) / (2 Q) with Q = 1 / sqrt(2); unlike the peaking bands, the shelf's steepness
    // ignores gain, shape and focus.
    const auto alpha = std::sin (w) / 2.0 * std::sqrt (2.0);
    const auto k = 2.0 * std::sqrt (a) * alpha;
    const auto a0 = (a + 1) - (a - 1) * c + k;
    q = { a * ((a + 1) + (a - 1) * c + k) / a0, -2.0 * a * ((a - 1) + (a + 1) * c) / a0,
          a * ((a + 1) + (a - 1) * c - k) / a0, 2.0 * ((a - 1) - (a + 1) * c) / a0, ((a + 1) - (a - 1) * c - k) / a0 };
    return q;
}

/** The two-pass design straight from its description: scalar maths, nothing cached. */
Reference referenceDesign (double rate, const BandGains& gains, const BandShape& r)
{
    const double probesHz[] { 50, 130, 320, 800, 2000, 5000, 12500 };
    BandGains t {};
    for (size_t i = 0; i < 7; ++i)
        t[i] = gains[i] * r.gainMul[i];

    // The tolerance on gain is applied before the coupling, so a band's deviation also reaches its
    // neighbours.
    const auto e = coupleGains (t, r);
    auto x = e;

    // The response in dB is not quite proportional to the gain, so the first pass measures the
    // filters at the coupled targets and the second at the gains the first one found.
    for (int pass = 0; pass < 2; ++pass)
    {
        LinearSystem7 m {};
        for (size_t i = 0; i < 7; ++i)
        {
            // The response is divided by q, so a gain near zero cannot be used. Up to 0.5 dB
            // either way the filter is measured at 6 dB of the same sign instead: 0.3 becomes 6,
            // -0.2 becomes -6 and 0 becomes 6.
            const auto q = std::abs (x[i]) > 0.5 ? x[i] : (x[i] >= 0 ? 6.0 : -6.0);
            const auto f = referenceBand (rate, (int) i, q, r);
            for (size_t j = 0; j < 7; ++j)
                m[j][i] = f.magnitudeDb (ProbePoint::at (std::min (probesHz[j] * r.freqMul[j], 0.45 * rate), rate)) / q;
        }
        // Both passes solve for the coupled targets e, while x supplies just the working point for
        // the matrix.
        for (size_t j = 0; j < 7; ++j)
            m[j][7] = e[j];
        // A failed solve leaves x as it was, so the result is e after a failure in the first pass
        // and the first pass's solution after one in the second.
        if (! solveLinear7 (m, x))
            break;
    }

    Reference out;
    for (size_t i = 0; i < 7; ++i)
    {
        // The clamp comes after both passes; the second one works from unclamped gains.
        out.applied[i] = std::clamp (x[i], -12.0, 12.0);
        out.filters[i] = referenceBand (rate, (int) i, out.applied[i], r);
    }
    return out;
}
} // namespace

TEST (PassiveBands, MatchesThePlainFormulas)
{
    // The design's caches and batched logarithms change nothing beyond double rounding.
    juce::Random random (11);
    PassiveBands design;  // one object through all cases, so its caches are exercised

    for (int n = 0; n < 200; ++n)
    {
        // The 16 kHz entry brings the ceiling into play: 0.45 x 16000 = 7200 Hz lies below both
        // the shelf corner and the 12.5 kHz probe.
        const double rates[] { 44100, 48000, 88200, 96000, 192000, 16000 };
        const auto rate = rates[random.nextInt (6)];
        auto record = BandShape::fromFocus (random.nextDouble());
        for (auto& s : record.shape)
            s = shapeFactors[random.nextInt (3)];
        record.applyTolerance (random.nextInt (3) == 0 ? 0.0 : random.nextDouble(), random.nextInt (2));

        BandGains gains {};
        // About a quarter of the gains are exactly 0, and the rest lie between -8 and 8 dB.
        for (auto& g : gains)
            g = random.nextInt (4) == 0 ? 0.0 : 16.0 * random.nextDouble() - 8.0;

        design.design (rate, gains, record);
        const auto expected = referenceDesign (rate, gains, record);

        for (size_t i = 0; i < 7; ++i)
        {
            EXPECT_NEAR (design.appliedGains()[i], expected.applied[i], 1e-9) << n << " band " << i;
            const auto& a = design.filters()[i];
            const auto& b = expected.filters[i];
            for (auto [u, v] : { std::pair { a.b0, b.b0 }, { a.b1, b.b1 }, { a.b2, b.b2 }, { a.a1, b.a1 }, { a.a2, b.a2 } })
                EXPECT_NEAR (u, v, 1e-11) << n << " band " << i;

            // Each filter is exactly designBand's at its applied gain.
            const auto own = designAt (rate, (int) i, design.appliedGains()[i], record);
            // Exact equality, unlike the comparison above: caching must not change a single bit of
            // the coefficients for the gain that was applied.
            for (auto [u, v] : { std::pair { a.b0, own.b0 }, { a.b1, own.b1 }, { a.b2, own.b2 }, { a.a1, own.a1 }, { a.a2, own.a2 } })
                EXPECT_EQ (u, v) << n << " band " << i;
        }
    }
}
