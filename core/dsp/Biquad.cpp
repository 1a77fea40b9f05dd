/*
 * Designs second-order high-pass and low-pass sections and evaluates their response at one
 * frequency. The design functions return normalised coefficients; a ProbePoint holds the
 * trigonometry of a frequency once, so several filters can be measured there without repeating it.
 */
#include "Biquad.h"

#include "DspConstants.h"

#include <cmath>

namespace kalvex
{
namespace
{
using dsp::twoPi;
} // namespace

ProbePoint ProbePoint::at (double hz, double rate) noexcept
{
    const auto w = twoPi * hz / rate;
    return { std::cos (w), std::sin (w), std::cos (2.0 * w), std::sin (2.0 * w) };
}

double Biquad::powerRatio (const ProbePoint& p) const noexcept
{
    // z^-1 is cos w - j sin w on the unit circle, so both polynomials split into a real and an
    // imaginary sum; comparing squares avoids a square root.
    const auto nRe = b0 + b1 * p.cosW + b2 * p.cos2W;
    const auto nIm = -(b1 * p.sinW + b2 * p.sin2W);
    const auto dRe = 1.0 + a1 * p.cosW + a2 * p.cos2W;
    const auto dIm = -(a1 * p.sinW + a2 * p.sin2W);
    return (nRe * nRe + nIm * nIm) / (dRe * dRe + dIm * dIm);
}

double Biquad::magnitudeDb (double cosW, double sinW, double cos2W, double sin2W) const noexcept
{
    // A power ratio of 0 therefore reads -3000 dB.
    return 10.0 * std::log10 (powerRatio ({ cosW, sinW, cos2W, sin2W }) + 1e-300);
}

Biquad designHighPass (double f, double rate) noexcept
{
    const auto w = twoPi * f / rate;
    const auto cosW = std::cos (w);
    // This is sin w / (2 Q) with Q = 0.6; b0 + b1 + b2 = 0 gives the full null at 0 Hz.
    const auto alpha = std::sin (w) / 1.2;
    const auto a0 = 1.0 + alpha;

    Biquad q;
    q.b0 = (1.0 + cosW) / 2.0 / a0;
    q.b1 = -(1.0 + cosW) / a0;
    q.b2 = q.b0;
    q.a1 = -2.0 * cosW / a0;
    q.a2 = (1.0 - alpha) / a0;
    return q;
}

Biquad designLowPass (double f, double rate) noexcept
{
    const auto w = twoPi * f / rate;
    const auto cosW = std::cos (w);
    const auto alpha = std::sin (w) / 1.2;
    const auto a0 = 1.0 + alpha;

    Biquad q;
    q.b0 = (1.0 - cosW) / 2.0 / a0;
    q.b1 = (1.0 - cosW) / a0;
    q.b2 = q.b0;
    q.a1 = -2.0 * cosW / a0;
    q.a2 = (1.0 - alpha) / a0;
    return q;
}

double highPassFrequency (int index) noexcept
{
    switch (index)
    {
        case 1:  return 20.0;
        case 2:  return 40.0;
        case 3:  return 80.0;
        default: return 160.0;
    }
}

double lowPassFrequency (int index) noexcept
{
    switch (index)
    {
        case 1:  return 20000.0;
        case 2:  return 14000.0;
        case 3:  return 9000.0;
        default: return 6000.0;
    }
}

bool lowPassIsUsable (int index, double rate) noexcept
{
    // Index 0 must be refused first, since lowPassFrequency would answer 6000 for it. At 32000 Hz
    // the limit is 14400, so choice 2 (14000) passes and choice 1 does not.
    return index > 0 && 0.45 * rate > lowPassFrequency (index);
}
} // namespace kalvex
