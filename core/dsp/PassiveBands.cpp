#include "PassiveBands.h"

#include "VectorMath.h"

#include <algorithm>
#include <cmath>

namespace kalvex
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

double couplingFactor (double shape) noexcept
{
    if (shape == 1.0)
        return 1.0;

    return std::clamp (std::pow (shape, -1.5), 0.5, 1.4);
}
} // namespace

double designFrequencyLimit (double rate) noexcept
{
    return 0.45 * rate;
}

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

    if (band == 6 && record.shape[i] != 1.0)
        f *= std::sqrt (record.shape[i]);

    return std::min (f * record.freqMul[i], designFrequencyLimit (rate));
}

namespace
{
/** The band's filter at its angle w (given as cos w and sin w). */
Biquad designBandAt (int band, double gainDb, const BandShape& record, double cosW, double sinW) noexcept
{
    const auto i = (std::size_t) band;
    const auto a = std::pow (10.0, gainDb / 40.0);
    Biquad q;

    if (band < 6)
    {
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
} // namespace

Biquad designBand (double rate, int band, double gainDb, const BandShape& record) noexcept
{
    const auto w = twoPi * bandFrequency (rate, band, record) / rate;
    return designBandAt (band, gainDb, record, std::cos (w), std::sin (w));
}

bool solveLinear7 (LinearSystem7& m, BandGains& x) noexcept
{
    constexpr int n = 7;

    for (int c = 0; c < n; ++c)
    {
        auto pivot = c;

        for (int r = c + 1; r < n; ++r)
            if (std::abs (m[(size_t) r][(size_t) c]) > std::abs (m[(size_t) pivot][(size_t) c]))
                pivot = r;

        if (std::abs (m[(size_t) pivot][(size_t) c]) < 1e-12)
            return false;

        std::swap (m[(size_t) pivot], m[(size_t) c]);
        const auto& row = m[(size_t) c];

        for (int r = c + 1; r < n; ++r)
        {
            auto& target = m[(size_t) r];
            const auto factor = target[(size_t) c] / row[(size_t) c];

            for (int k = c; k <= n; ++k)
                target[(size_t) k] -= factor * row[(size_t) k];
        }
    }

    BandGains solution {};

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

void PassiveBands::updateProbes (double rate, const BandShape& record) noexcept
{
    // The bands' own angles follow the rate, the multipliers and the shelf's shape.
    if (! (rate == angleRate && record.freqMul == angleFreqMul && record.shape[6] == angleShelfShape))
    {
        angleRate = rate;
        angleFreqMul = record.freqMul;
        angleShelfShape = record.shape[6];

        for (int i = 0; i < BandShape::numBands; ++i)
        {
            const auto w = twoPi * bandFrequency (rate, i, record) / rate;
            bandCos[(std::size_t) i] = std::cos (w);
            bandSin[(std::size_t) i] = std::sin (w);
        }
    }

    if (rate == probeRate && record.freqMul == probeFreqMul)
        return;

    probeRate = rate;
    probeFreqMul = record.freqMul;

    for (size_t i = 0; i < probes.size(); ++i)
        probes[i] = ProbePoint::at (std::min (probeFrequencies[i] * probeFreqMul[i], designFrequencyLimit (rate)), rate);
}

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
        // Column i: band i's dB-per-dB effect at every probe, 10 log10 (|H|^2 + 1e-300) / q.
        std::array<double, n * n> db {};
        std::array<double, n> probeGains {};

        for (int i = 0; i < n; ++i)
        {
            const auto xi = x[(size_t) i];
            probeGains[(size_t) i] = std::abs (xi) > 0.5 ? xi : (xi >= 0.0 ? 6.0 : -6.0);
            const auto filter = designBandAt (i, probeGains[(size_t) i], record, bandCos[(size_t) i], bandSin[(size_t) i]);

            for (size_t j = 0; j < (size_t) n; ++j)
                db[j * n + (size_t) i] = filter.powerRatio (probes[j]) + 1e-300;
        }

        vectormath::log10InPlace (db.data(), n * n);

        LinearSystem7 m {};

        for (size_t j = 0; j < (size_t) n; ++j)
        {
            for (size_t i = 0; i < (size_t) n; ++i)
                m[j][i] = 10.0 * db[j * n + i] / probeGains[i];

            m[j][(size_t) n] = wanted[j];
        }

        if (! solveLinear7 (m, x))
            break;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto g = std::clamp (x[(size_t) i], -12.0, 12.0);
        applied[(size_t) i] = g;
        bands[(size_t) i] = designBandAt (i, g, record, bandCos[(size_t) i], bandSin[(size_t) i]);
    }
}

double PassiveBands::responseDb (const ProbePoint& p) const noexcept
{
    double sum = 0.0;
    for (const auto& b : bands)
        sum += b.magnitudeDb (p);
    return sum;
}

void PassiveBands::responsePowers (const double* cosW, const double* sinW, const double* cos2W, const double* sin2W,
                                   int count, double* powers) const noexcept
{
    for (int j = 0; j < count; ++j)
        powers[j] = 1.0;

    // Band by band over all points (the operations of Biquad::powerRatio, point by point).
    for (const auto& b : bands)
        for (int j = 0; j < count; ++j)
        {
            const auto nRe = b.b0 + b.b1 * cosW[j] + b.b2 * cos2W[j];
            const auto nIm = -(b.b1 * sinW[j] + b.b2 * sin2W[j]);
            const auto dRe = 1.0 + b.a1 * cosW[j] + b.a2 * cos2W[j];
            const auto dIm = -(b.a1 * sinW[j] + b.a2 * sin2W[j]);
            powers[j] *= (nRe * nRe + nIm * nIm) / (dRe * dRe + dIm * dIm) + 1e-300;
        }
}

double PassiveBands::responseDb (double hz, double rate) const noexcept
{
    return responseDb (ProbePoint::at (hz, rate));
}
} // namespace kalvex
