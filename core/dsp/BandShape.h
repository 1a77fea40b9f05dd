#pragma once

#include <array>
#include <cstddef>

namespace kalvex
{
/** How the seven bands are shaped and coupled: the record a band design is made from.

    A plain value; any thread.
*/
struct BandShape
{
    static constexpr int numBands = 7;

    double qScale = 1.0;  ///< multiplies every peaking band's Q
    double c1 = 0.46;     ///< coupling to the first neighbour
    double c2 = 0.08;     ///< coupling to the second neighbour
    std::array<double, numBands> shape { 1, 1, 1, 1, 1, 1, 1 };    ///< 0.65 Wide, 1 Normal, 1.6 Tight
    std::array<double, numBands> freqMul { 1, 1, 1, 1, 1, 1, 1 };  ///< frequency multipliers (tolerance)
    std::array<double, numBands> gainMul { 1, 1, 1, 1, 1, 1, 1 };  ///< gain multipliers (tolerance)

    /** The record for a focus of 0..1 (clamped): 0 gives wide, strongly coupled bands
        (qScale 0.65, c1 0.55, c2 0.12), 0.5 the neutral record, 1 narrow, nearly
        independent ones (qScale 2, c1 0.20, c2 0.02). Shapes and multipliers are 1. */
    static BandShape fromFocus (double focus) noexcept;

    /** The tolerance spread: detunes the frequency and gain multipliers for design 0
        (the negative side) or design 1 (the positive side) by a tolerance of 0..1.
        Does nothing when the tolerance is not above 0. */
    void applyTolerance (double tolerance, int design) noexcept;

    bool operator== (const BandShape& other) const noexcept;
    bool operator!= (const BandShape& other) const noexcept { return ! (*this == other); }
};
} // namespace kalvex
