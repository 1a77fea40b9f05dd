#include "WetDryOversampler.h"

#include "CpuFeatures.h"

#include <juce_dsp/juce_dsp.h>

// The four-double vectors below only ever pass between functions that are inlined into
// one another, so GCC's note about passing them without AVX does not apply (the build
// compiles this file with -Wno-psabi: the note cannot be silenced by a pragma).

namespace kalvex
{
namespace
{
using Pair = DoublePair;
using Quad = WetDryOversampler::Quad;
using Stage = WetDryOversampler::Stage;

// The loops below are written once and compiled twice, into a plain and an AVX2 entry
// point (always inlined into each, so each gets its processor's instructions). The
// AVX2 entry points leave FMA out, so every product is rounded before its sum, as in
// the juce class.
#define KALVEX_ALWAYS_INLINE inline __attribute__ ((always_inline))

/** One allpass section, as juce::dsp::Oversampling runs it. */
KALVEX_ALWAYS_INLINE Quad section (double alpha, Quad& state, Quad input) noexcept
{
    const auto output = alpha * input + state;
    state = input - alpha * output;
    return output;
}

/** Lanes 0 and 1: the wet signal's channels; lanes 2 and 3: the dry signal's. */
struct FromPairs
{
    const Pair* wet;
    const Pair* dry;
    KALVEX_ALWAYS_INLINE Quad operator() (int i) const noexcept { return Quad { wet[i][0], wet[i][1], dry[i][0], dry[i][1] }; }
};

struct ToPairs
{
    Pair* wet;
    Pair* dry;

    KALVEX_ALWAYS_INLINE void operator() (int i, Quad q) const noexcept
    {
        wet[i] = Pair { q[0], q[1] };
        dry[i] = Pair { q[2], q[3] };
    }
};

struct FromQuads
{
    const Quad* q;
    KALVEX_ALWAYS_INLINE Quad operator() (int i) const noexcept { return q[i]; }
};

struct ToQuads
{
    Quad* q;
    KALVEX_ALWAYS_INLINE void operator() (int i, Quad v) const noexcept { q[i] = v; }
};

/** Up: each input sample gives the direct path's output, then the delayed path's. */
template <typename In, typename Out>
KALVEX_ALWAYS_INLINE void upStage (Stage& s, int n, In in, Out out, int direct, int count) noexcept
{
    Quad state[WetDryOversampler::maxSections];
    for (int k = 0; k < count; ++k)
        state[k] = s.upState[k];

    for (int i = 0; i < n; ++i)
    {
        const auto x = in (i);
        auto a = x;

        for (int k = 0; k < direct; ++k)
            a = section (s.up[k], state[k], a);

        auto b = x;

        for (int k = direct; k < count; ++k)
            b = section (s.up[k], state[k], b);

        out (2 * i, a);
        out (2 * i + 1, b);
    }

    for (int k = 0; k < count; ++k)
        s.upState[k] = state[k];
}

/** Down: each pair of input samples, the first through the direct path and the second
    through the delayed one, gives (delay + direct) / 2; the delayed output waits. */
template <typename In, typename Out>
KALVEX_ALWAYS_INLINE void downStage (Stage& s, int n, In in, Out out, int direct, int count) noexcept
{
    Quad state[WetDryOversampler::maxSections];
    for (int k = 0; k < count; ++k)
        state[k] = s.downState[k];

    auto delay = s.delay;

    for (int i = 0; i < n; ++i)
    {
        auto a = in (2 * i);

        for (int k = 0; k < direct; ++k)
            a = section (s.down[k], state[k], a);

        auto b = in (2 * i + 1);

        for (int k = direct; k < count; ++k)
            b = section (s.down[k], state[k], b);

        out (i, (delay + a) * 0.5);
        delay = b;
    }

    s.delay = delay;

    for (int k = 0; k < count; ++k)
        s.downState[k] = state[k];
}

// The section counts of the filters the juce design gives for 2x and 4x are fixed, so
// the loops get them as constants (their states then stay in registers); any other
// counts take the same loop with counts read at run time.
template <typename In, typename Out>
KALVEX_ALWAYS_INLINE void up (Stage& s, int n, In in, Out out) noexcept
{
    if (s.upDirect == 4 && s.upCount == 7)
        upStage (s, n, in, out, 4, 7);
    else if (s.upDirect == 3 && s.upCount == 5)
        upStage (s, n, in, out, 3, 5);
    else
        upStage (s, n, in, out, s.upDirect, s.upCount);
}

template <typename In, typename Out>
KALVEX_ALWAYS_INLINE void down (Stage& s, int n, In in, Out out) noexcept
{
    if (s.downDirect == 3 && s.downCount == 6)
        downStage (s, n, in, out, 3, 6);
    else if (s.downDirect == 2 && s.downCount == 4)
        downStage (s, n, in, out, 2, 4);
    else
        downStage (s, n, in, out, s.downDirect, s.downCount);
}

KALVEX_ALWAYS_INLINE void upAll (Stage* st, int numStages, const Pair* wet, const Pair* dry, int n, Quad* middle,
                                 Pair* topWet, Pair* topDry) noexcept
{
    if (numStages == 1)
    {
        up (st[0], n, FromPairs { wet, dry }, ToPairs { topWet, topDry });
        return;
    }

    up (st[0], n, FromPairs { wet, dry }, ToQuads { middle });
    up (st[1], 2 * n, FromQuads { middle }, ToPairs { topWet, topDry });
}

KALVEX_ALWAYS_INLINE void downAll (Stage* st, int numStages, Pair* wet, Pair* dry, int n, Quad* middle,
                                   const Pair* topWet, const Pair* topDry) noexcept
{
    if (numStages == 1)
    {
        down (st[0], n, FromPairs { topWet, topDry }, ToPairs { wet, dry });
        return;
    }

    down (st[1], 2 * n, FromPairs { topWet, topDry }, ToQuads { middle });
    down (st[0], n, FromQuads { middle }, ToPairs { wet, dry });
}

void upPlain (Stage* st, int numStages, const Pair* wet, const Pair* dry, int n, Quad* middle, Pair* topWet,
              Pair* topDry) noexcept
{
    upAll (st, numStages, wet, dry, n, middle, topWet, topDry);
}

void downPlain (Stage* st, int numStages, Pair* wet, Pair* dry, int n, Quad* middle, const Pair* topWet,
                const Pair* topDry) noexcept
{
    downAll (st, numStages, wet, dry, n, middle, topWet, topDry);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__ ((target ("avx2"))) void upAvx2 (Stage* st, int numStages, const Pair* wet, const Pair* dry, int n,
                                               Quad* middle, Pair* topWet, Pair* topDry) noexcept
{
    upAll (st, numStages, wet, dry, n, middle, topWet, topDry);
}

__attribute__ ((target ("avx2"))) void downAvx2 (Stage* st, int numStages, Pair* wet, Pair* dry, int n, Quad* middle,
                                                 const Pair* topWet, const Pair* topDry) noexcept
{
    downAll (st, numStages, wet, dry, n, middle, topWet, topDry);
}
#endif

WetDryOversampler::Kernels chooseKernels (bool plainLoops) noexcept
{
    if (plainLoops)
        return { upPlain, downPlain };

   #if defined(__x86_64__) && defined(__GNUC__)
    if (cpu::hasAvx2())
        return { upAvx2, downAvx2 };
   #endif

    return { upPlain, downPlain };
}

/** The allpass coefficients of one juce half-band design, the direct path's first, and
    how many belong to the direct path (as juce::dsp::Oversampling lists them). */
void designFilter (double transitionWidth, double stopbandDb, double* coefficients, int& direct, int& count)
{
    auto structure = juce::dsp::FilterDesign<double>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
    count = 0;

    const auto add = [&] (const juce::dsp::IIR::Coefficients<double>* c)
    {
        jassert (count < WetDryOversampler::maxSections);
        if (count < WetDryOversampler::maxSections)
            coefficients[count++] = c->coefficients[0];
    };

    for (int i = 0; i < structure.directPath.size(); ++i)
        add (structure.directPath.getObjectPointer (i));

    for (int i = 1; i < structure.delayedPath.size(); ++i)
        add (structure.delayedPath.getObjectPointer (i));

    direct = count - count / 2;
}
} // namespace

WetDryOversampler::WetDryOversampler (int stagesWanted, bool plainLoops)
    : numStages (stagesWanted == 2 ? 2 : 1), kernels (chooseKernels (plainLoops))
{
    // The filters juce::dsp::Oversampling designs at maximum quality (its float
    // parameters, widened to double as it widens them).
    for (int n = 0; n < numStages; ++n)
    {
        const auto twUp = 0.10f * (n == 0 ? 0.5f : 1.0f);
        const auto twDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        const auto dbUp = -90.0f + 10.0f * (float) n;
        const auto dbDown = -75.0f + 10.0f * (float) n;

        auto& s = stages[n];
        designFilter ((double) twUp, (double) dbUp, s.up, s.upDirect, s.upCount);
        designFilter ((double) twDown, (double) dbDown, s.down, s.downDirect, s.downCount);
    }

    reset();
}

void WetDryOversampler::reset() noexcept
{
    for (auto& s : stages)
    {
        for (int k = 0; k < maxSections; ++k)
            s.upState[k] = s.downState[k] = Quad {};

        s.delay = Quad {};
    }
}

bool WetDryOversampler::statesAreFinite() const noexcept
{
    // x * 0 is 0 for finite x and NaN otherwise; the order of the sum does not matter.
    Quad up {}, down {};

    for (int n = 0; n < numStages; ++n)
    {
        const auto& s = stages[n];

        for (int k = 0; k < s.upCount; ++k)
            up += s.upState[k] * 0.0;

        for (int k = 0; k < s.downCount; ++k)
            down += s.downState[k] * 0.0;

        down += s.delay * 0.0;
    }

    const auto sum = up + down;
    return sum[0] == 0.0 && sum[1] == 0.0 && sum[2] == 0.0 && sum[3] == 0.0;
}

DoublePair* WetDryOversampler::up (const DoublePair* wet, const DoublePair* dry, int n) noexcept
{
    kernels.up (stages, numStages, wet, dry, n, middle, topWet, topDry);
    return topWet;
}

void WetDryOversampler::down (DoublePair* wet, DoublePair* dry, int n) noexcept
{
    kernels.down (stages, numStages, wet, dry, n, middle, topWet, topDry);
}
} // namespace kalvex
