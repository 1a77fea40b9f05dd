/*
 * Runs both channels through the filter chain frame by frame, and chooses between this plain
 * kernel and the AVX2 one.
 */
#include "BandChain.h"

#include "CpuFeatures.h"

namespace kalvex::bandchain
{
namespace
{
using Pair = DoublePair;

inline Pair biquad (ChainFilters& f, int slot, Pair x) noexcept
{
    const auto y = f.b0[slot] * x + f.s1[slot];
    // Takes the old s2, so it must precede the s2 update.
    f.s1[slot] = f.b1[slot] * x - f.a1[slot] * y + f.s2[slot];
    f.s2[slot] = f.b2[slot] * x - f.a2[slot] * y;
    return y;
}

} // namespace

void runReference (ChainFilters& f, const ChainRun& r) noexcept
{
    for (int k = 0; k < r.count; ++k)
    {
        auto u = r.in[k];

        if (r.inputShelf != nullptr)
            u = r.inputShelf->run (u);

        // Halving here lets the plain sum and difference below restore the channels: 1 and 0.5
        // become 0.75 and 0.25, then 1 and 0.5 again.
        if (r.midSide)
            u = Pair { (u[0] + u[1]) * 0.5, (u[0] - u[1]) * 0.5 };

        const auto h = f.highPass ? biquad (f, ChainFilters::highPassSlot, u) : u;
        auto v = h;

        for (int b = 0; b < 7; ++b)
            v = biquad (f, b, v);

        // Blends around the bands only: 0 gives h, 1 gives v.
        const auto z = h + r.eqIn[k >> r.shift] * (v - h);
        u = f.lowPass ? biquad (f, ChainFilters::lowPassSlot, z) : z;

        if (r.midSide)
            u = Pair { u[0] + u[1], u[0] - u[1] };

        r.out[k] = u;
    }
}

Kernel best() noexcept
{
    if (cpu::hasAvx2())
        if (auto k = avx2Kernel())
            return k;

    return runReference;
}
} // namespace kalvex::bandchain
