#include "ChannelCore.h"

#include <cmath>

namespace kalvex
{
namespace
{
using Pair = ChannelCore::Pair;
using Mask = ChannelCore::Mask;

constexpr double pi = 3.1415926535897932384626433832795;

inline Pair splat (double v) noexcept { return Pair { v, v }; }

inline bool any (Mask mask) noexcept
{
    return (mask[0] | mask[1]) != 0;
}

inline Pair select (Mask mask, Pair ifTrue, Pair ifFalse) noexcept
{
    return mask != 0 ? ifTrue : ifFalse;
}
} // namespace

inline Pair ChannelCore::shelf (FirstOrder& f, Pair x) noexcept
{
    const auto y = f.b0 * x + f.b1 * f.x1 - f.a1 * f.y1;
    f.x1 = x;
    f.y1 = y;
    return y;
}

// Transposed direct form II on both lanes.
inline Pair ChannelCore::biquad (std::size_t slot, Pair x) noexcept
{
    const auto& c = coeffs[slot];
    const auto y = c.b0 * x + s1[slot];
    s1[slot] = c.b1 * x - c.a1 * y + s2[slot];
    s2[slot] = c.b2 * x - c.a2 * y;
    return y;
}

ChannelCore::ChannelCore() noexcept
    : tanhBatch (vectormath::bestTanhBatch())
{
    for (std::size_t i = 0; i < (std::size_t) numChainFilters; ++i)
        setFilter ((int) i, Biquad {});

    clearAllStates();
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

bool ChannelCore::statesAreFinite() const noexcept
{
    // x * 0 is exactly 0 for every finite x and NaN for NaN and the infinities, so one
    // sum answers for all of them (and can never overflow).
    auto sum = splat (0.0);
    const auto add = [&sum] (const Pair& p) { sum += p * 0.0; };

    for (std::size_t i = 0; i < (std::size_t) numChainFilters; ++i)
    {
        add (s1[i]);
        add (s2[i]);
    }

    for (const auto* f : { &emphasis, &deEmphasis })
    {
        add (f->x1);
        add (f->y1);
    }

    add (dcBlocker.x1);
    add (dcBlocker.y1);
    add (lastWidth);
    add (lastBias);
    add (t0);
    add (q);

    return sum[0] == 0.0 && sum[1] == 0.0;
}

void ChannelCore::clearAllStates() noexcept
{
    clearChainStates();
    clearPreampStates();

    lastWidth = splat (-1.0);
    lastBias = splat (0.0);
    t0 = splat (0.0);
    q = splat (1.0);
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

    if (! active)
    {
        runChains (left, right, block);
        return;
    }

    // With the preamp the path runs as passes over the sub-block (so that the tanh of
    // many samples can be taken at once); each sample still meets exactly the
    // operations of the formulas, in their order.
    const auto shift = block.factorShift;
    const auto total = block.numSamples << shift;
    const auto tol = block.tolerance;
    auto* x = frames.data();
    auto* t = scratch.data();

    // Per base sample: the first stage's gain a and the second stage's width w and bias b.
    bool firstOn = false, secondOn = false;

    for (int i = 0; i < block.numSamples; ++i)
    {
        const auto s = (std::size_t) i;
        const auto c = block.clean[i];
        const auto n = block.iron[i];
        const auto g = block.drive[i];

        const auto p = 0.04984 * c + 0.17485 * n;
        const Pair a { (1.0 - 0.08 * tol) * p * g, (1.0 + 0.08 * tol) * p * g };
        gainOn[s] = a > 1e-9;
        gain[s] = select (gainOn[s], a, splat (1.0));
        firstOn = firstOn || any (gainOn[s]);

        const auto width = 0.15872 * c + 0.42765 * n;
        const auto bias = 0.1782 * c + 0.0305 * n;
        const Pair w { (1.0 + 0.08 * tol) * width * g, (1.0 - 0.08 * tol) * width * g };
        const Pair b { (1.0 - 0.15 * tol) * bias / g, (1.0 + 0.15 * tol) * bias / g };
        const auto on = w > 1e-9;

        if (any (on & ((w != lastWidth) | (b != lastBias))))
        {
            auto newT0 = b * w;
            tanhBatch ((double*) &newT0, 2);
            t0 = select (on, newT0, t0);
            q = select (on, 1.0 / ((1.0 - newT0 * newT0) * w), q);
            lastWidth = select (on, w, lastWidth);
            lastBias = select (on, b, lastBias);
        }

        widthOn[s] = on;
        widthRow[s] = w;
        biasRow[s] = b;
        t0Row[s] = t0;
        qRow[s] = q;
        secondOn = secondOn || any (on);
    }

    // First stage: u = de-emphasis (tanh (a emphasis (u)) / a).
    for (int k = 0; k < total; ++k)
    {
        x[k] = shelf (emphasis, Pair { left[k], right[k] });
        t[k] = gain[(std::size_t) (k >> shift)] * x[k];
    }

    if (firstOn)
        tanhBatch ((double*) t, 2 * total);

    const auto midSide = block.mode == 2;

    for (int k = 0; k < total; ++k)
    {
        const auto i = (std::size_t) (k >> shift);
        auto u = firstOn ? select (gainOn[i], t[k] / gain[i], x[k]) : x[k];
        u = shelf (deEmphasis, u);
        u = runChain (u, block.eqIn[i], midSide);
        x[k] = u;
        t[k] = (biasRow[i] + u) * widthRow[i];
    }

    // Second stage: y' = (tanh ((b + y) w) - tanh (b w)) / ((1 - tanh^2 (b w)) w); only
    // y' - y passes through the DC blocker.
    if (secondOn)
        tanhBatch ((double*) t, 2 * total);

    for (int k = 0; k < total; ++k)
    {
        const auto i = (std::size_t) (k >> shift);
        const auto y = x[k];
        const auto shaped = secondOn ? select (widthOn[i], (t[k] - t0Row[i]) * qRow[i], y) : y;
        const auto residue = shaped - y;
        const auto out = dcBlocker.r * dcBlocker.y1 + residue - dcBlocker.x1;
        dcBlocker.x1 = residue;
        dcBlocker.y1 = out;
        const auto result = y + out;
        left[k] = result[0];
        right[k] = result[1];
    }
}

inline ChannelCore::Pair ChannelCore::runChain (Pair u, double eqIn, bool midSide) noexcept
{
    // High-pass, seven bands blended by EQ-in, low-pass; in M/S mode on mid and side.
    if (midSide)
        u = Pair { (u[0] + u[1]) * 0.5, (u[0] - u[1]) * 0.5 };

    const auto h = highPassActive ? biquad (highPassSlot, u) : u;
    auto v = h;

    for (std::size_t b = 0; b < 7; ++b)
        v = biquad (b, v);

    const auto z = h + eqIn * (v - h);
    u = lowPassActive ? biquad (lowPassSlot, z) : z;

    if (midSide)
        u = Pair { u[0] + u[1], u[0] - u[1] };

    return u;
}

void ChannelCore::runChains (double* left, double* right, const SubBlock& block) noexcept
{
    const auto shift = block.factorShift;
    const auto total = block.numSamples << shift;
    const auto midSide = block.mode == 2;

    for (int k = 0; k < total; ++k)
    {
        const auto u = runChain (Pair { left[k], right[k] }, block.eqIn[k >> shift], midSide);
        left[k] = u[0];
        right[k] = u[1];
    }
}
} // namespace kalvex
