/*
 * Turns a focus value into band widths and couplings, and spreads the bands' frequencies and gains
 * by a tolerance.
 */
#include "BandShape.h"

#include <algorithm>
#include <cmath>

namespace kalvex
{
BandShape BandShape::fromFocus (double focus) noexcept
{
    BandShape s;
    const auto f = std::clamp (focus, 0.0, 1.0);

    if (f < 0.5)
    {
        // Runs from 1 at focus 0 to 0 at the neutral middle; focus 0.25 gives u 0.5, c1 0.505 and
        // c2 0.10.
        const auto u = 1.0 - 2.0 * f;
        s.qScale = std::pow (0.65, u);
        s.c1 = 0.46 + 0.09 * u;
        s.c2 = 0.08 + 0.04 * u;
    }
    else if (f > 0.5)
    {
        const auto u = 2.0 * f - 1.0;
        s.qScale = std::pow (2.0, u);
        s.c1 = 0.46 - 0.26 * u;
        s.c2 = 0.08 - 0.06 * u;
    }

    return s;
}

void BandShape::applyTolerance (double tolerance, int design) noexcept
{
    // Written as a negation so that NaN returns here too.
    if (! (tolerance > 0.0))
        return;

    // Tolerance 1 in design 0 gives a -0.5 and b -0.02, so the second band's frequency multiplier
    // is 1.02; design 1 gives 0.98.
    const auto a = design == 0 ? -0.5 * tolerance : 0.5 * tolerance;
    const auto b = 0.04 * a;
    const auto g = 0.06 * a;

    freqMul = { 1.0 + 0.7 * b, 1.0 - b, 1.0 + 0.35 * b, 1.0 - 0.55 * b, 1.0 + 0.9 * b, 1.0 - 0.25 * b, 1.0 + 0.6 * b };
    gainMul = { 1.0 - 0.6 * g, 1.0 + 0.8 * g, 1.0 - 0.95 * g, 1.0 + 0.4 * g, 1.0 - 0.3 * g, 1.0 + g, 1.0 - 0.7 * g };
}

bool BandShape::operator== (const BandShape& o) const noexcept
{
    return qScale == o.qScale && c1 == o.c1 && c2 == o.c2 && shape == o.shape && freqMul == o.freqMul
        && gainMul == o.gainMul;
}
} // namespace kalvex
