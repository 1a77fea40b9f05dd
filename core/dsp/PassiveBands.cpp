/*
 * Turns seven band gains in dB into seven biquads whose combined response comes close to a set of
 * coupled targets at seven probe frequencies. A design refreshes the cached angles and probes,
 * spreads the gains between nearby bands, then measures how strongly each band acts at each probe
 * and solves a linear system for the gains to apply, in up to two passes. The stored filters then
 * answer response queries, as a dB sum at one point or as linear power over many points.
 */
#include "PassiveBands.h"

#include "CpuFeatures.h"
#include "DspConstants.h"
#include "VectorMath.h"

#include <algorithm>
#include <cmath>

namespace kalvex
{
namespace
{
using dsp::twoPi;

// Shapes above 1 weaken a band's pull on its neighbours and shapes below 1 strengthen it, within
// limits: 2 gives 0.354, raised to 0.5, and 0.5 gives 2.83, cut to 1.4.
double couplingFactor (double shape) noexcept
{
    if (shape == 1.0)
        return 1.0;

    return std::clamp (std::pow (shape, -1.5), 0.5, 1.4);
}
} // namespace

namespace
{
/** Biquad::powerRatio at every point, written so that the points run side by side;
    compiled for any x86-64 processor and for AVX2 (without FMA). */
inline __attribute__ ((always_inline)) void powerRatiosBody (const Biquad& b, const double* __restrict cosW,
                                                             const double* __restrict sinW, const double* __restrict cos2W,
                                                             const double* __restrict sin2W, int count,
                                                             double* __restrict ratios) noexcept
{
    for (int j = 0; j < count; ++j)
    {
        // The transfer function on the unit circle, split into real and imaginary parts. The
        // leading 1.0 in dRe is the normalised a0. The result is a ratio of squares, so dB are 10
        // log10 of it, not 20.
        const auto nRe = b.b0 + b.b1 * cosW[j] + b.b2 * cos2W[j];
        const auto nIm = -(b.b1 * sinW[j] + b.b2 * sin2W[j]);
        const auto dRe = 1.0 + b.a1 * cosW[j] + b.a2 * cos2W[j];
        const auto dIm = -(b.a1 * sinW[j] + b.a2 * sin2W[j]);
        ratios[j] = (nRe * nRe + nIm * nIm) / (dRe * dRe + dIm * dIm);
    }
}

using PowerRatios = void (*) (const Biquad&, const double*, const double*, const double*, const double*, int, double*) noexcept;

void powerRatiosPlain (const Biquad& b, const double* cosW, const double* sinW, const double* cos2W, const double* sin2W,
                       int count, double* ratios) noexcept
{
    powerRatiosBody (b, cosW, sinW, cos2W, sin2W, count, ratios);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The body is force-inlined, so it is compiled here for this function's AVX2 target. Reach it only
// through choosePowerRatios, since a processor without AVX2 cannot execute it.
__attribute__ ((target ("avx2"))) void powerRatiosAvx2 (const Biquad& b, const double* cosW, const double* sinW,
                                                        const double* cos2W, const double* sin2W, int count,
                                                        double* ratios) noexcept
{
    powerRatiosBody (b, cosW, sinW, cos2W, sin2W, count, ratios);
}
#endif

PowerRatios choosePowerRatios() noexcept
{
   #if defined(__x86_64__) && defined(__GNUC__)
    if (cpu::hasAvx2())
        return powerRatiosAvx2;
   #endif

    return powerRatiosPlain;
}

// Chosen while the library loads, so no audio thread ever pays for the choice.
const PowerRatios powerRatiosLoop = choosePowerRatios();
} // namespace

void powerRatios (const Biquad& b, const double* cosW, const double* sinW, const double* cos2W, const double* sin2W,
                  int count, double* ratios) noexcept
{
    powerRatiosLoop (b, cosW, sinW, cos2W, sin2W, count, ratios);
}

double designFrequencyLimit (double rate) noexcept
{
    return 0.45 * rate;
}

// Each result is the band's own target plus a share of the targets up to two bands away. The share
// is scaled by the shape of the band that gives, not the one that receives. With all shapes 1, c1
// = 0.3 and c2 = 0.1, a lone 4 dB on band 2 adds 1.2 dB to bands 1 and 3 and 0.4 dB to bands 0 and
// 4.
BandGains coupleGains (const BandGains& t, const BandShape& record) noexcept
{
    std::array<double, BandShape::numBands> k {};
    for (std::size_t j = 0; j < k.size(); ++j)
        k[j] = couplingFactor (record.shape[j]);

    BandGains result {};

    for (int i = 0; i < BandShape::numBands; ++i)
    {
        double e = 0.0;

        for (int j = 0; j < BandShape::numBands; ++j)
        {
            const auto d = std::abs (i - j);
            const auto kj = k[(std::size_t) j];
            double weight = 0.0;

            if (d == 0)
                weight = 1.0;
            else if (d == 1)
                weight = std::min (0.7, kj * record.c1);
            else if (d == 2)
                weight = kj * record.c2;

            e += weight * t[(std::size_t) j];
        }

        // Soft limit: sums up to 6.5 dB pass unchanged, larger ones bend towards 9.5 dB with no
        // step in value or slope at the join. For example, 9.5 becomes 6.5 + 3 tanh (1), about
        // 8.79, and the sign is kept.
        if (std::abs (e) > 6.5)
            e = std::copysign (6.5 + 3.0 * std::tanh ((std::abs (e) - 6.5) / 3.0), e);

        result[(std::size_t) i] = e;
    }

    return result;
}

double bandFrequency (double rate, int band, const BandShape& record) noexcept
{
    const auto i = (std::size_t) band;
    auto f = bandCentres[i];

    // The last band is a shelf, and its shape moves its corner instead of its Q: a shape of 4
    // doubles the frequency.
    if (band == 6 && record.shape[i] != 1.0)
        f *= std::sqrt (record.shape[i]);

    // The cap comes after the multiplier, so the angle stays at or below 0.9 pi, short of Nyquist.
    // At 48 kHz the highest frequency is 21.6 kHz.
    return std::min (f * record.freqMul[i], designFrequencyLimit (rate));
}

BandAngle BandAngle::at (double rate, int band, const BandShape& record) noexcept
{
    const auto w = twoPi * bandFrequency (rate, band, record) / rate;
    return { std::cos (w), std::sin (w) };
}

// Bands 0 to 5 become peaking filters and band 6 a high shelf, both divided through by a0. At 0
// dB, a is 1 and numerator and denominator coincide, so the band passes the signal unchanged.
Biquad designBand (const BandAngle& angle, int band, double gainDb, const BandShape& record) noexcept
{
    const auto i = (std::size_t) band;
    const auto cosW = angle.cosW, sinW = angle.sinW;
    // Divided by 40, not 20: a is the square root of the amplitude gain, because the formulas
    // apply it once in the numerator and once inversely in the denominator.
    const auto a = std::pow (10.0, gainDb / 40.0);
    Biquad q;

    if (band < 6)
    {
        // Q grows with boost or cut alike, so strong settings are narrower: at 12 dB the factor is
        // 1.525.
        const auto bandQ = (1.0 + 0.04375 * std::abs (gainDb)) * record.shape[i] * record.qScale;
        const auto alpha = sinW / (2.0 * bandQ);
        const auto a0 = 1.0 + alpha / a;

        q.b0 = (1.0 + alpha * a) / a0;
        q.b1 = -2.0 * cosW / a0;
        q.b2 = (1.0 - alpha * a) / a0;
        q.a1 = q.b1;
        q.a2 = (1.0 - alpha / a) / a0;
        return q;
    }

    // The shelf has a fixed Q of 1 / sqrt (2); neither qScale nor the gain alters it.
    const auto alpha = sinW / 2.0 * std::sqrt (2.0);
    const auto twoSqrtAAlpha = 2.0 * std::sqrt (a) * alpha;
    const auto a0 = (a + 1.0) - (a - 1.0) * cosW + twoSqrtAAlpha;

    q.b0 = a * ((a + 1.0) + (a - 1.0) * cosW + twoSqrtAAlpha) / a0;
    q.b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW) / a0;
    q.b2 = a * ((a + 1.0) + (a - 1.0) * cosW - twoSqrtAAlpha) / a0;
    q.a1 = 2.0 * ((a - 1.0) - (a + 1.0) * cosW) / a0;
    q.a2 = ((a + 1.0) - (a - 1.0) * cosW - twoSqrtAAlpha) / a0;
    return q;
}

// Column 7 of m holds the right-hand side. The elimination overwrites m, so callers must build it
// afresh for each solve. On failure x keeps its earlier value, which design relies on.
bool solveLinear7 (LinearSystem7& m, BandGains& x) noexcept
{
    // The plain elimination, with two changes that leave every value it reads the same:
    // rows are swapped by their indices only, and each elimination updates whole rows
    // (the columns left of the pivot, never read again, take values nobody uses), so
    // that it runs on whole vectors.
    constexpr int n = 7;
    std::array<int, n> order { 0, 1, 2, 3, 4, 5, 6 };  // the row of m at each position

    for (int c = 0; c < n; ++c)
    {
        auto pivot = c;
        auto largest = std::abs (m[(size_t) order[(size_t) c]][(size_t) c]);

        for (int r = c + 1; r < n; ++r)
        {
            const auto v = std::abs (m[(size_t) order[(size_t) r]][(size_t) c]);

            if (v > largest)
            {
                pivot = r;
                largest = v;
            }
        }

        // A pivot this small means the columns are practically dependent, and dividing by it would
        // give huge, meaningless gains.
        if (largest < 1e-12)
            return false;

        std::swap (order[(size_t) pivot], order[(size_t) c]);
        // A copy, not a reference, so the updates below cannot alias the pivot row.
        const auto row = m[(size_t) order[(size_t) c]];

        for (int r = c + 1; r < n; ++r)
        {
            auto& target = m[(size_t) order[(size_t) r]];
            const auto factor = target[(size_t) c] / row[(size_t) c];

            for (size_t k = 0; k <= (size_t) n; ++k)
                target[k] -= factor * row[k];
        }
    }

    BandGains solution {};

    // Back substitution from the last position up; each row needs the solutions already found
    // below it.
    for (int r = n - 1; r >= 0; --r)
    {
        const auto& row = m[(size_t) order[(size_t) r]];
        auto sum = row[(size_t) n];

        for (int k = r + 1; k < n; ++k)
            sum -= row[(size_t) k] * solution[(size_t) k];

        solution[(size_t) r] = sum / row[(size_t) r];
    }

    x = solution;
    return true;
}

// Keeps two caches with different keys. The shelf's shape shifts its own angle but not the probes,
// so a change of shape alone recomputes the angles and leaves the probes as they are.
void PassiveBands::updateProbes (double rate, const BandShape& record) noexcept
{
    // The bands' own angles follow the rate, the multipliers and the shelf's shape.
    if (! (rate == angleRate && record.freqMul == angleFreqMul && record.shape[6] == angleShelfShape))
    {
        angleRate = rate;
        angleFreqMul = record.freqMul;
        angleShelfShape = record.shape[6];

        for (int i = 0; i < BandShape::numBands; ++i)
            bandAngles[(std::size_t) i] = BandAngle::at (rate, i, record);
    }

    if (rate == probeRate && record.freqMul == probeFreqMul)
        return;

    probeRate = rate;
    probeFreqMul = record.freqMul;

    for (size_t i = 0; i < probes.size(); ++i)
    {
        probes[i] = ProbePoint::at (std::min (probeFrequencies[i] * probeFreqMul[i], designFrequencyLimit (rate)), rate);
        probeCos[i] = probes[i].cosW;
        probeSin[i] = probes[i].sinW;
        probeCos2[i] = probes[i].cos2W;
        probeSin2[i] = probes[i].sin2W;
    }
}

// Bands overlap, so giving each its wanted gain directly would overshoot where they add up. The
// gains are solved for instead, treating each band's dB effect as proportional to its gain. That
// holds only roughly, so the second pass measures again at the gains the first one found.
void PassiveBands::design (double rate, const BandGains& gainsDb, const BandShape& record) noexcept
{
    constexpr int n = BandShape::numBands;
    updateProbes (rate, record);

    BandGains targets {};
    for (size_t i = 0; i < (size_t) n; ++i)
        targets[i] = gainsDb[i] * record.gainMul[i];

    const auto wanted = coupleGains (targets, record);
    auto x = wanted;

    for (int pass = 0; pass < 2; ++pass)
    {
        // Column i: band i's dB-per-dB effect at every probe, 10 log10 (|H|^2 + 1e-300) / q;
        // powers[i n + j] holds band i's power ratio at probe j.
        std::array<double, n * n> powers {};
        std::array<double, n> probeGains {};

        for (size_t i = 0; i < (size_t) n; ++i)
        {
            const auto xi = x[i];
            // The effect is divided by this gain later, so gains within 0.5 dB of zero are
            // measured at 6 dB with the same sign.
            probeGains[i] = std::abs (xi) > 0.5 ? xi : (xi >= 0.0 ? 6.0 : -6.0);
            const auto filter = designBand (bandAngles[i], (int) i, probeGains[i], record);
            auto* const column = powers.data() + i * (size_t) n;
            powerRatios (filter, probeCos.data(), probeSin.data(), probeCos2.data(), probeSin2.data(), n, column);

            for (size_t j = 0; j < (size_t) n; ++j)
                column[j] += 1e-300;
        }

        vectormath::log10InPlace (powers.data(), n * n);

        LinearSystem7 m {};

        for (size_t j = 0; j < (size_t) n; ++j)
        {
            // Row j says that the bands' effects at probe j, each times its gain, add up to
            // wanted[j]. A band measured at 6 dB that gives 1.5 dB at a probe enters as 0.25.
            for (size_t i = 0; i < (size_t) n; ++i)
                m[j][i] = 10.0 * powers[i * (size_t) n + j] / probeGains[i];

            m[j][(size_t) n] = wanted[j];
        }

        // When the solve fails, x still holds the coupled targets or the first pass's solution,
        // and the filters are built from that.
        if (! solveLinear7 (m, x))
            break;
    }

    for (int i = 0; i < n; ++i)
    {
        // Solved gains can far exceed the targets where bands work against each other, so they are
        // held to 12 dB either way before the final design.
        const auto g = std::clamp (x[(size_t) i], -12.0, 12.0);
        applied[(size_t) i] = g;
        bands[(size_t) i] = designBand (bandAngles[(size_t) i], i, g, record);
    }
}

double PassiveBands::responseDb (const ProbePoint& p) const noexcept
{
    double sum = 0.0;
    for (const auto& b : bands)
        sum += b.magnitudeDb (p);
    return sum;
}

// Multiplying power ratios matches the dB sum of responseDb without a logarithm per band: ratios
// of 4 and 0.5 give 2, about 3 dB. The count must not exceed maxPoints, the size of the local
// buffer.
void PassiveBands::responsePowers (const double* cosW, const double* sinW, const double* cos2W, const double* sin2W,
                                   int count, double* powers) const noexcept
{
    std::array<double, maxPoints> ratios {};

    for (int j = 0; j < count; ++j)
        powers[j] = 1.0;

    // Band by band over all points (the operations of Biquad::powerRatio, point by point).
    for (const auto& b : bands)
    {
        powerRatios (b, cosW, sinW, cos2W, sin2W, count, ratios.data());

        for (int j = 0; j < count; ++j)
            powers[j] *= ratios[(size_t) j] + 1e-300;
    }
}

double PassiveBands::responseDb (double hz, double rate) const noexcept
{
    return responseDb (ProbePoint::at (hz, rate));
}
} // namespace kalvex
