#pragma once

#include "PassiveBands.h"

namespace kalvex
{
/** The band network's response for the editor's curve, with its own two designs (one
    per band set) and a per-set cache, so that drawing a curve of many points costs one
    design at most.

    Message thread only; it shares nothing with the audio thread's designs.
*/
class ResponseCurve
{
public:
    /** The summed band response in dB at hz for band set 0 or 1, designed at the rate
        from the gains and record; redesigns only when any of them changed. */
    double bandsDb (int set, double hz, double rate, const BandGains& gains, const BandShape& record) noexcept;

    /** How many designs this curve has made (diagnostics). */
    int designCount() const noexcept { return designs; }

private:
    struct Cache
    {
        bool valid = false;
        BandGains gains {};
        BandShape record;
        double rate = 0.0;
    };

    std::array<PassiveBands, 2> bands {};
    std::array<Cache, 2> caches {};
    int designs = 0;
};
} // namespace kalvex
