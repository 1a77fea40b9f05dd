#include "ChannelCore.h"

#include <cmath>

namespace kalvex
{
namespace
{
constexpr double pi = 3.1415926535897932384626433832795;

// Transposed direct form II.
inline double runBiquad (const Biquad& c, double& s1, double& s2, double x) noexcept
{
    const auto y = c.b0 * x + s1;
    s1 = c.b1 * x - c.a1 * y + s2;
    s2 = c.b2 * x - c.a2 * y;
    return y;
}
} // namespace

ChannelCore::ChannelCore() noexcept
{
    setPreampFiltersForRate (48000.0);
}

void ChannelCore::clearChainStates() noexcept
{
    for (auto& c : chains)
    {
        c.s1.fill (0.0);
        c.s2.fill (0.0);
    }
}

void ChannelCore::clearPreampStates() noexcept
{
    for (auto& p : preamp)
    {
        p.emphasis.x1 = p.emphasis.y1 = 0.0;
        p.deEmphasis.x1 = p.deEmphasis.y1 = 0.0;
        p.dcBlocker.x1 = p.dcBlocker.y1 = 0.0;
    }
}

void ChannelCore::setPreampFiltersForRate (double rate) noexcept
{
    const auto k = 1.0 / std::tan (pi * 40.0 / rate);
    const auto r = std::exp (-2.0 * pi * 2.0 / rate);

    for (auto& p : preamp)
    {
        p.emphasis.b0 = (k + 8.0) / (k + 1.0);
        p.emphasis.b1 = (8.0 - k) / (k + 1.0);
        p.emphasis.a1 = (1.0 - k) / (k + 1.0);

        p.deEmphasis.b0 = (k + 1.0) / (k + 8.0);
        p.deEmphasis.b1 = (1.0 - k) / (k + 8.0);
        p.deEmphasis.a1 = (8.0 - k) / (k + 8.0);

        p.dcBlocker.r = r;
    }

    clearPreampStates();
    preampWasActive = false;
}

void ChannelCore::forgetPassFilterChoices() noexcept
{
    rememberedHighPass = unset;
    rememberedLowPass = unset;
}

void ChannelCore::updatePassFilters (int h, int l, double rate) noexcept
{
    if (h != rememberedHighPass)
    {
        rememberedHighPass = h;
        const auto on = h > 0;
        const auto filter = on ? designHighPass (highPassFrequency (h), rate) : Biquad {};

        for (auto& c : chains)
        {
            c.highPassOn = on;
            if (on)
                c.coeffs[highPassSlot] = filter;
        }
    }

    if (l != rememberedLowPass)
    {
        rememberedLowPass = l;
        const auto on = lowPassIsUsable (l, rate);

        for (auto& c : chains)
        {
            c.lowPassOn = on;
            if (l > 0)
                c.coeffs[lowPassSlot] = designLowPass (lowPassFrequency (l), rate);
        }
    }
}

void ChannelCore::loadBandCoefficients (int channel, const PassiveBands& design) noexcept
{
    auto& c = chains[(size_t) channel];
    const auto& bands = design.filters();

    for (size_t i = 0; i < bands.size(); ++i)
        c.coeffs[i] = bands[i];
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
    auto& chain0 = chains[0];
    auto& chain1 = chains[1];
    auto& pre0 = preamp[0];
    auto& pre1 = preamp[1];

    const auto runChain = [] (Chain& c, double u, double e) noexcept
    {
        const auto h = c.highPassOn ? runBiquad (c.coeffs[highPassSlot], c.s1[highPassSlot], c.s2[highPassSlot], u) : u;
        auto v = h;

        for (size_t b = 0; b < 7; ++b)
            v = runBiquad (c.coeffs[b], c.s1[b], c.s2[b], v);

        const auto z = h + e * (v - h);
        return c.lowPassOn ? runBiquad (c.coeffs[lowPassSlot], c.s1[lowPassSlot], c.s2[lowPassSlot], z) : z;
    };

    const auto runShelf = [] (FirstOrder& f, double x) noexcept
    {
        const auto y = f.b0 * x + f.b1 * f.x1 - f.a1 * f.y1;
        f.x1 = x;
        f.y1 = y;
        return y;
    };

    const auto firstStage = [&runShelf] (Preamp& p, double u, double a) noexcept
    {
        u = runShelf (p.emphasis, u);
        if (a > 1e-9)
            u = std::tanh (a * u) / a;
        return runShelf (p.deEmphasis, u);
    };

    const auto secondStage = [] (Preamp& p, double y, double w, double b) noexcept
    {
        auto shaped = y;

        if (w > 1e-9)
        {
            if (w != p.lastWidth || b != p.lastBias)
            {
                p.lastWidth = w;
                p.lastBias = b;
                p.t0 = std::tanh (b * w);
                p.q = 1.0 / ((1.0 - p.t0 * p.t0) * w);
            }

            shaped = (std::tanh ((b + y) * w) - p.t0) * p.q;
        }

        auto& dc = p.dcBlocker;
        const auto residue = shaped - y;
        const auto out = dc.r * dc.y1 + residue - dc.x1;
        dc.x1 = residue;
        dc.y1 = out;
        return y + out;
    };

    for (int k = 0; k < total; ++k)
    {
        const auto i = k >> block.factorShift;
        auto l = left[k];
        auto r = right[k];

        if (active)
        {
            const auto c = block.clean[i];
            const auto n = block.iron[i];
            const auto g = block.drive[i];
            const auto p = 0.04984 * c + 0.17485 * n;
            l = firstStage (pre0, l, (1.0 - 0.08 * tol) * p * g);
            r = firstStage (pre1, r, (1.0 + 0.08 * tol) * p * g);
        }

        const auto e = block.eqIn[i];

        if (block.mode == 2)
        {
            const auto mid = runChain (chain0, (l + r) * 0.5, e);
            const auto side = runChain (chain1, (l - r) * 0.5, e);
            l = mid + side;
            r = mid - side;
        }
        else
        {
            l = runChain (chain0, l, e);
            r = runChain (chain1, r, e);
        }

        if (active)
        {
            const auto c = block.clean[i];
            const auto n = block.iron[i];
            const auto g = block.drive[i];
            const auto width = 0.15872 * c + 0.42765 * n;
            const auto bias = 0.1782 * c + 0.0305 * n;
            l = secondStage (pre0, l, (1.0 + 0.08 * tol) * width * g, (1.0 - 0.15 * tol) * bias / g);
            r = secondStage (pre1, r, (1.0 - 0.08 * tol) * width * g, (1.0 + 0.15 * tol) * bias / g);
        }

        left[k] = l;
        right[k] = r;
    }
}
} // namespace kalvex
