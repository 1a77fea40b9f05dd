#include "ChannelCore.h"

#include "DspConstants.h"

#include <cmath>

namespace kalvex
{
namespace
{
using Pair = ChannelCore::Pair;
using Mask = ChannelCore::Mask;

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

ChannelCore::ChannelCore() noexcept
    : chainKernel (bandchain::best()), tanhBatch (vectormath::bestTanhBatch())
{
    for (std::size_t i = 0; i < (std::size_t) numChainFilters; ++i)
        setFilter ((int) i, Biquad {});

    clearAllStates();
    setPreampFiltersForRate (48000.0);
}

void ChannelCore::setFilter (int slot, const Biquad& f) noexcept
{
    chain.b0[slot] = splat (f.b0);
    chain.b1[slot] = splat (f.b1);
    chain.b2[slot] = splat (f.b2);
    chain.a1[slot] = splat (f.a1);
    chain.a2[slot] = splat (f.a2);
}

Biquad ChannelCore::chainFilter (int channel, int slot) const noexcept
{
    const auto lane = channel == 0 ? 0 : 1;
    return { chain.b0[slot][lane], chain.b1[slot][lane], chain.b2[slot][lane], chain.a1[slot][lane], chain.a2[slot][lane] };
}

void ChannelCore::clearChainStates() noexcept
{
    for (int i = 0; i < numChainFilters; ++i)
        chain.s1[i] = chain.s2[i] = splat (0.0);
}

bool ChannelCore::statesAreFinite() const noexcept
{
    // x * 0 is exactly 0 for every finite x and NaN for NaN and the infinities, so one
    // sum answers for all of them (and can never overflow).
    auto sum = splat (0.0), chainSum = splat (0.0);
    const auto add = [&sum] (const Pair& p) { sum += p * 0.0; };

    for (int i = 0; i < numChainFilters; ++i)
        chainSum += chain.s1[i] * 0.0 + chain.s2[i] * 0.0;

    add (chainSum);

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
    const auto k = 1.0 / std::tan (dsp::pi * 40.0 / rate);

    emphasis.b0 = splat ((k + 8.0) / (k + 1.0));
    emphasis.b1 = splat ((8.0 - k) / (k + 1.0));
    emphasis.a1 = splat ((1.0 - k) / (k + 1.0));

    deEmphasis.b0 = splat ((k + 1.0) / (k + 8.0));
    deEmphasis.b1 = splat ((1.0 - k) / (k + 8.0));
    deEmphasis.a1 = splat ((8.0 - k) / (k + 8.0));

    dcBlocker.r = splat (std::exp (-2.0 * dsp::pi * 2.0 / rate));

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
        chain.highPass = h > 0;

        if (chain.highPass)
            setFilter (highPassSlot, designHighPass (highPassFrequency (h), rate));
    }

    if (l != rememberedLowPass)
    {
        rememberedLowPass = l;
        chain.lowPass = lowPassIsUsable (l, rate);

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
        chain.b0[i][lane] = bands[i].b0;
        chain.b1[i][lane] = bands[i].b1;
        chain.b2[i][lane] = bands[i].b2;
        chain.a1[i][lane] = bands[i].a1;
        chain.a2[i][lane] = bands[i].a2;
    }
}

void ChannelCore::process (Pair* frames, const SubBlock& block) noexcept
{
    // Controls at rest are read from the first entry of their rows, for every sample.
    const auto baseSamples = block.controlsRest ? 1 : block.numSamples;
    const auto shift = block.factorShift;
    const auto rowShift = block.controlsRest ? 31 : shift;

    bool active = false;
    for (int i = 0; i < baseSamples; ++i)
        if (block.clean[i] > 0.0 || block.iron[i] > 0.0)
            active = true;

    if (active && ! preampWasActive)
        clearPreampStates();

    preampWasActive = active;

    if (! active)
    {
        runChainKernel (frames, block, nullptr);
        return;
    }

    // With the preamp the path runs as passes over the sub-block (so that the tanh of
    // many samples can be taken at once); each sample still meets exactly the
    // operations of the formulas, in their order.
    const auto total = block.numSamples << shift;
    const auto tol = block.tolerance;
    auto* x = shelved.data();
    auto* t = scratch.data();

    // Per base sample: the first stage's gain a and the second stage's width w and bias b.
    bool firstOn = false, secondOn = false;

    for (int i = 0; i < baseSamples; ++i)
    {
        const auto s = (std::size_t) i;
        const auto c = block.clean[i];
        const auto n = block.iron[i];
        const auto g = block.drive[i];

        // The same controls as the sample before give the same values.
        if (i > 0 && c == block.clean[i - 1] && n == block.iron[i - 1] && g == block.drive[i - 1])
        {
            gainOn[s] = gainOn[s - 1];
            gain[s] = gain[s - 1];
            widthOn[s] = widthOn[s - 1];
            widthRow[s] = widthRow[s - 1];
            biasRow[s] = biasRow[s - 1];
            t0Row[s] = t0Row[s - 1];
            qRow[s] = qRow[s - 1];
            continue;
        }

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

    // First stage: u = de-emphasis (tanh (a emphasis (u)) / a). The filter states are
    // worked on in locals, so they stay in registers.
    {
        auto f = emphasis;

        for (int k = 0; k < total; ++k)
        {
            x[k] = f.run (frames[k]);
            t[k] = gain[(std::size_t) (k >> rowShift)] * x[k];
        }

        emphasis = f;
    }

    if (firstOn)
    {
        tanhBatch ((double*) t, 2 * total);

        for (int k = 0; k < total; ++k)
        {
            const auto i = (std::size_t) (k >> rowShift);
            x[k] = select (gainOn[i], t[k] / gain[i], x[k]);
        }
    }

    // The de-emphasis shelf runs at the head of the chains.
    runChainKernel (x, block, &deEmphasis);

    for (int k = 0; k < total; ++k)
    {
        const auto i = (std::size_t) (k >> rowShift);
        t[k] = (biasRow[i] + x[k]) * widthRow[i];
    }

    // Second stage: y' = (tanh ((b + y) w) - tanh (b w)) / ((1 - tanh^2 (b w)) w); only
    // y' - y passes through the DC blocker.
    if (secondOn)
        tanhBatch ((double*) t, 2 * total);

    const auto r = dcBlocker.r;
    auto x1 = dcBlocker.x1, y1 = dcBlocker.y1;

    for (int k = 0; k < total; ++k)
    {
        const auto i = (std::size_t) (k >> rowShift);
        const auto y = x[k];
        const auto shaped = secondOn ? select (widthOn[i], (t[k] - t0Row[i]) * qRow[i], y) : y;
        const auto residue = shaped - y;
        const auto out = r * y1 + residue - x1;
        x1 = residue;
        y1 = out;
        frames[k] = y + out;
    }

    dcBlocker.x1 = x1;
    dcBlocker.y1 = y1;
}

void ChannelCore::runChainKernel (Pair* signal, const SubBlock& block, PairShelf* inputShelf) noexcept
{
    ChainRun run;
    run.in = signal;
    run.out = signal;
    run.work = chainWork.data();
    run.count = block.numSamples << block.factorShift;
    run.eqIn = block.eqIn;
    run.shift = block.controlsRest ? 31 : block.factorShift;
    run.midSide = block.mode == 2;
    run.inputShelf = inputShelf;
    chainKernel (chain, run);
}

} // namespace kalvex
