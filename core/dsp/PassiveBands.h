#pragma once

#include "BandShape.h"
#include "Biquad.h"

#include <array>
#include <cstddef>

/** The passive band network: seven knob gains turned into seven biquads whose summed
    response interacts the way the sections of a passive network do.

    Everything here is plain maths on values; any thread, as long as one design object
    is used by one thread at a time.
*/
namespace kalvex
{
using BandGains = std::array<double, BandShape::numBands>;
using LinearSystem7 = std::array<std::array<double, 8>, 7>;

/** The centre of bands 0..5 and the nominal shelf corner of band 6, in Hz. */
inline constexpr std::array<double, BandShape::numBands> bandCentres { 50.0, 130.0, 320.0, 800.0, 2000.0, 5000.0, 9500.0 };

/** The frequencies at which the design meets its targets, in Hz. */
inline constexpr std::array<double, BandShape::numBands> probeFrequencies { 50.0, 130.0, 320.0, 800.0, 2000.0, 5000.0, 12500.0 };

/** Highest design frequency at a rate: 0.45 of it. Every band centre, shelf corner and
    probe frequency is held at or below this, so no design reaches the Nyquist
    frequency at low rates (where the filters would turn unstable). */
double designFrequencyLimit (double rate) noexcept;

/** The coupled, soft-limited targets: each band's own gain plus its neighbours'
    (first neighbour min (0.7, k c1), second k c2, with k from the neighbour's shape),
    then sizes above 6.5 dB bent softly towards 9.5 dB. */
BandGains coupleGains (const BandGains& targets, const BandShape& record) noexcept;

/** The centre (bands 0..5) or corner (band 6) of a band at the rate: its nominal
    frequency (the shelf's times the square root of its shape) times its frequency
    multiplier, held at or below designFrequencyLimit. */
double bandFrequency (double rate, int band, const BandShape& record) noexcept;

/** cos w and sin w of a band's own frequency (w = 2 pi bandFrequency / rate): what a
    band's design needs of the rate, computed once per rate and record. */
struct BandAngle
{
    double cosW = 1.0, sinW = 0.0;

    /** The angle of band 0..6 at the rate for the record. */
    static BandAngle at (double rate, int band, const BandShape& record) noexcept;
};

/** The filter of band 0..5 (peaking, Q growing with the gain) or 6 (high shelf of
    slope 1, corner 9500 Hz times the square root of its shape) for a gain in dB, at
    the band's angle (BandAngle::at of the same band and record). */
Biquad designBand (const BandAngle& angle, int band, double gainDb, const BandShape& record) noexcept;

/** Gaussian elimination with partial pivoting of a 7 by 8 augmented matrix (the last
    column the right-hand side). The matrix is used as work space. Returns false,
    leaving x untouched, when a pivot falls below 1e-12. */
bool solveLinear7 (LinearSystem7& m, BandGains& x) noexcept;

/** Biquad::powerRatio of b at count points given as arrays of cos w, sin w, cos 2w and
    sin 2w, into ratios (the same operations, point by point). */
void powerRatios (const Biquad& b, const double* cosW, const double* sinW, const double* cos2W, const double* sin2W,
                  int count, double* ratios) noexcept;

/** One band design: seven filters whose summed response meets the coupled targets at
    the probe frequencies. A new design is flat (unity filters). */
class PassiveBands
{
public:
    /** Redesigns the seven filters for the rate from the knob gains (dB) and record. */
    void design (double rate, const BandGains& gainsDb, const BandShape& record) noexcept;

    /** The sum of the seven filters' magnitudes in dB at hz for the rate. */
    double responseDb (double hz, double rate) const noexcept;

    /** The summed magnitude in dB at a precomputed point. */
    double responseDb (const ProbePoint& p) const noexcept;

    static constexpr int maxPoints = 32;

    /** The summed response as a power ratio, 10^(responseDb / 10) (the product of the
        seven filters' power ratios, each with the 1e-300 floor of magnitudeDb), at
        count (at most maxPoints) points given as arrays of cos w, sin w, cos 2w, sin 2w. */
    void responsePowers (const double* cosW, const double* sinW, const double* cos2W, const double* sin2W, int count,
                         double* powers) const noexcept;

    /** The seven filters, band 0 first. */
    const std::array<Biquad, BandShape::numBands>& filters() const noexcept { return bands; }

    /** The gains given to the filters in the last design, in dB (within -12..12). */
    const BandGains& appliedGains() const noexcept { return applied; }

private:
    void updateProbes (double rate, const BandShape& record) noexcept;

    std::array<Biquad, BandShape::numBands> bands {};
    BandGains applied {};
    std::array<ProbePoint, BandShape::numBands> probes {};
    std::array<double, BandShape::numBands> probeCos {}, probeSin {}, probeCos2 {}, probeSin2 {};
    std::array<double, BandShape::numBands> probeFreqMul { 1, 1, 1, 1, 1, 1, 1 };
    double probeRate = 0.0;

    // Each band's own angle, and what the angles were computed for.
    std::array<BandAngle, BandShape::numBands> bandAngles {};
    std::array<double, BandShape::numBands> angleFreqMul { 1, 1, 1, 1, 1, 1, 1 };
    double angleRate = 0.0, angleShelfShape = 1.0;
};
} // namespace kalvex
