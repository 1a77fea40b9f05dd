#include "ChannelCore.h"

#include <cmath>

#if KALVEX_USE_LIBMVEC
 #include <emmintrin.h>
// glibc's vector maths: tanh of both lanes in one call (within a couple of ulps of
// the scalar tanh).
extern "C" __m128d _ZGVbN2v_tanh (__m128d) noexcept;
#endif

namespace kalvex
{
namespace
{
using Pair = ChannelCore::Pair;

constexpr double pi = 3.1415926535897932384626433832795;

inline Pair splat (double v) noexcept { return Pair { v, v }; }

inline Pair tanhOf (Pair x) noexcept
{
   #if KALVEX_USE_LIBMVEC
    return (Pair) _ZGVbN2v_tanh ((__m128d) x);
   #else
    return Pair { std::tanh (x[0]), std::tanh (x[1]) };
   #endif
}

/** A lane mask, as comparing two pairs gives it (all bits set where true). */
using Mask = decltype (Pair {} > Pair {});

inline bool any (Mask mask) noexcept
{
    return (mask[0] | mask[1]) != 0;
}

inline Pair select (Mask mask, Pair ifTrue, Pair ifFalse) noexcept
{
    return mask != 0 ? ifTrue : ifFalse;
}
} // namespace

ChannelCore::ChannelCore() noexcept
{
    for (std::size_t i = 0; i < (std::size_t) numChainFilters; ++i)
        setFilter ((int) i, Biquad {});

    lastWidth = splat (-1.0);
    lastBias = splat (0.0);
    t0 = splat (0.0);
    q = splat (1.0);
    setPreampFiltersForRate (48000.0);
}

void ChannelCore::setFilter (int slot, const Biquad& f) noexcept
{
    auto& c = coeffs[(std::size_t) slot];
    c.b0 = splat (f.b0);
    c.b1 = splat (f.b1);
    c.b2 = splat (f.b2);
    c.a1 = splat (f.a1);
    c.a2 = splat (f.a2);
}

Biquad ChannelCore::chainFilter (int channel, int slot) const noexcept
{
    const auto& c = coeffs[(std::size_t) slot];
    const auto lane = channel == 0 ? 0 : 1;
    return { c.b0[lane], c.b1[lane], c.b2[lane], c.a1[lane], c.a2[lane] };
}

void ChannelCore::clearChainStates() noexcept
{
    s1.fill (splat (0.0));
    s2.fill (splat (0.0));
}

void ChannelCore::clearPreampStates() noexcept
{
    emphasis.x1 = emphasis.y1 = splat (0.0);
    deEmphasis.x1 = deEmphasis.y1 = splat (0.0);
    dcBlocker.x1 = dcBlocker.y1 = splat (0.0);
}

void ChannelCore::setPreampFiltersForRate (double rate) noexcept
{
    const auto k = 1.0 / std::tan (pi * 40.0 / rate);

    emphasis.b0 = splat ((k + 8.0) / (k + 1.0));
    emphasis.b1 = splat ((8.0 - k) / (k + 1.0));
    emphasis.a1 = splat ((1.0 - k) / (k + 1.0));

    deEmphasis.b0 = splat ((k + 1.0) / (k + 8.0));
    deEmphasis.b1 = splat ((1.0 - k) / (k + 8.0));
    deEmphasis.a1 = splat ((8.0 - k) / (k + 8.0));

    dcBlocker.r = splat (std::exp (-2.0 * pi * 2.0 / rate));

    clearPreampStates();
    preampWasActive = false;
}

void ChannelCore::forgetPassFilterChoices() noexcept
{
    rememberedHighPass = -1000;
    rememberedLowPass = -1000;
}

void ChannelCore::updatePassFilters (int h, int l, double rate) noexcept
{
    if (h != rememberedHighPass)
    {
        rememberedHighPass = h;
        highPassActive = h > 0;

        if (highPassActive)
            setFilter (highPassSlot, designHighPass (highPassFrequency (h), rate));
    }

    if (l != rememberedLowPass)
    {
        rememberedLowPass = l;
        lowPassActive = lowPassIsUsable (l, rate);

        if (l > 0)
            setFilter (lowPassSlot, designLowPass (lowPassFrequency (l), rate));
    }
}

void ChannelCore::loadBandCoefficients (int channel, const PassiveBands& design) noexcept
{
    const auto lane = channel == 0 ? 0 : 1;
    const auto& bands = design.filters();

    for (std::size_t i = 0; i < bands.size(); ++i)
    {
        auto& c = coeffs[i];
        c.b0[lane] = bands[i].b0;
        c.b1[lane] = bands[i].b1;
        c.b2[lane] = bands[i].b2;
        c.a1[lane] = bands[i].a1;
        c.a2[lane] = bands[i].a2;
    }
}

void ChannelCore::process (double* left, double* right, const SubBlock& block) noexcept
{
    bool active = false;
    for (int i = 0; i < block.numSamples; ++i)
        if (block.clean[i] > 0.0 || block.iron[i] > 0.0)
            active = true;

    if (active && ! preampWasActive)
        clearPreampStates();

    preampWasActive = active;

    const auto tol = block.tolerance;
    const auto total = block.numSamples << block.factorShift;
    const auto midSide = block.mode == 2;

    // Transposed direct form II on both lanes.
    const auto biquad = [this] (std::size_t slot, Pair x) noexcept
    {
        const auto& c = coeffs[slot];
        const auto y = c.b0 * x + s1[slot];
        s1[slot] = c.b1 * x - c.a1 * y + s2[slot];
        s2[slot] = c.b2 * x - c.a2 * y;
        return y;
    };

    const auto shelf = [] (FirstOrder& f, Pair x) noexcept
    {
        const auto y = f.b0 * x + f.b1 * f.x1 - f.a1 * f.y1;
        f.x1 = x;
        f.y1 = y;
        return y;
    };

    for (int k = 0; k < total; ++k)
    {
        const auto i = k >> block.factorShift;
        Pair x { left[k], right[k] };

        // First stage: u = de-emphasis (tanh (a emphasis (u)) / a).
        if (active)
        {
            const auto p = 0.04984 * block.clean[i] + 0.17485 * block.iron[i];
            const auto g = block.drive[i];
            const Pair a { (1.0 - 0.08 * tol) * p * g, (1.0 + 0.08 * tol) * p * g };
            const auto on = a > 1e-9;

            x = shelf (emphasis, x);

            if (any (on))
            {
                const auto safeA = select (on, a, splat (1.0));
                x = select (on, tanhOf (safeA * x) / safeA, x);
            }

            x = shelf (deEmphasis, x);
        }

        // The chains: high-pass, seven bands blended by EQ-in, low-pass.
        if (midSide)
            x = Pair { (x[0] + x[1]) * 0.5, (x[0] - x[1]) * 0.5 };

        const auto h = highPassActive ? biquad (highPassSlot, x) : x;
        auto v = h;

        for (std::size_t b = 0; b < 7; ++b)
            v = biquad (b, v);

        const auto z = h + block.eqIn[i] * (v - h);
        x = lowPassActive ? biquad (lowPassSlot, z) : z;

        if (midSide)
            x = Pair { x[0] + x[1], x[0] - x[1] };

        // Second stage: biased tanh; only its products pass through the DC blocker.
        if (active)
        {
            const auto c = block.clean[i];
            const auto n = block.iron[i];
            const auto g = block.drive[i];
            const auto width = 0.15872 * c + 0.42765 * n;
            const auto bias = 0.1782 * c + 0.0305 * n;
            const Pair w { (1.0 + 0.08 * tol) * width * g, (1.0 - 0.08 * tol) * width * g };
            const Pair b { (1.0 - 0.15 * tol) * bias / g, (1.0 + 0.15 * tol) * bias / g };
            const auto on = w > 1e-9;
            auto shaped = x;

            if (any (on))
            {
                if (any (on & ((w != lastWidth) | (b != lastBias))))
                {
                    const auto newT0 = tanhOf (b * w);
                    t0 = select (on, newT0, t0);
                    q = select (on, 1.0 / ((1.0 - newT0 * newT0) * w), q);
                    lastWidth = select (on, w, lastWidth);
                    lastBias = select (on, b, lastBias);
                }

                shaped = select (on, (tanhOf ((b + x) * w) - t0) * q, x);
            }

            const auto residue = shaped - x;
            const auto out = dcBlocker.r * dcBlocker.y1 + residue - dcBlocker.x1;
            dcBlocker.x1 = residue;
            dcBlocker.y1 = out;
            x = x + out;
        }

        left[k] = x[0];
        right[k] = x[1];
    }
}
} // namespace kalvex
