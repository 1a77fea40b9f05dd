/*
 * Answers one frequency per call from a set's cached band design, so the later points of a curve
 * reuse its filters.
 */
#include "ResponseCurve.h"

#include <cstddef>

namespace kalvex
{
double ResponseCurve::bandsDb (int set, double hz, double rate, const BandGains& gains, const BandShape& record) noexcept
{
    const auto s = (std::size_t) (set <= 0 ? 0 : 1);
    auto& cache = caches[s];

    // hz is not compared, since it only says where the design is read.
    if (! (cache.valid && cache.gains == gains && cache.record == record && cache.rate == rate))
    {
        bands[s].design (rate, gains, record);
        cache.valid = true;
        cache.gains = gains;
        cache.record = record;
        cache.rate = rate;
        ++designs;
    }

    return bands[s].responseDb (hz, rate);
}
} // namespace kalvex
