// The band chains with AVX2, alone in their file: everything below the target pragma
// is compiled for AVX2 (without FMA, so every product is rounded before its sum, as in
// the plain implementation) and only runs after the processor was checked for it.
// Keep this file free of anything that other files could share.
//
// The chain is a cascade of biquads, each depending on its own last output, so one
// frame after the other leaves the processor waiting on every stage in turn. Here the
// cascade runs as a wavefront: at step n stage k works on frame n - k, so all stages
// work at once, two stages (each with both channels) to a 256-bit register. Every lane
// does exactly the operations of the plain implementation, in the same order.

#include "BandChain.h"

#if defined(__x86_64__) && defined(__GNUC__)

 #pragma GCC target("avx2")
 #include <immintrin.h>

namespace kalvex::bandchain
{
namespace
{
using Pair = DoublePair;
using V2 = __m128d;
using V4 = __m256d;

inline V2 v2 (Pair p) noexcept { return (V2) p; }
inline Pair pair (V2 v) noexcept { return (Pair) v; }
inline V4 join (V2 lo, V2 hi) noexcept { return _mm256_set_m128d (hi, lo); }
inline V2 low (V4 v) noexcept { return _mm256_castpd256_pd128 (v); }
inline V2 high (V4 v) noexcept { return _mm256_extractf128_pd (v, 1); }
inline V2 half (V4 v, int which) noexcept { return which == 0 ? low (v) : high (v); }

struct alignas (32) Coefficients
{
    V4 b0, b1, b2, a1, a2;
};

/** The stages of one chain layout: [high-pass], bands 0..6, [low-pass]. */
template <bool hp, bool lp>
struct Layout
{
    static constexpr int firstBand = hp ? 1 : 0;
    static constexpr int lastBand = firstBand + 6;    ///< the stage whose output is blended
    static constexpr int lowPass = lastBand + 1;      ///< the low-pass stage, when lp
    static constexpr int stages = lastBand + 1 + (lp ? 1 : 0);
    static constexpr int vectors = (stages + 1) / 2;

    static constexpr int slotOf (int stage) noexcept
    {
        if (hp && stage == 0)
            return ChainFilters::highPassSlot;

        if (lp && stage == lowPass)
            return ChainFilters::lowPassSlot;

        return stage - firstBand;
    }
};

template <bool hp, bool lp, bool ms>
struct Wave
{
    using L = Layout<hp, lp>;
    static constexpr int stages = L::stages;
    static constexpr int vectors = L::vectors;

    Coefficients c[(unsigned) vectors];
    V4 s1[(unsigned) vectors], s2[(unsigned) vectors], y[(unsigned) vectors];

    const ChainRun& r;
    Pair* const h;  ///< the chain's signal before the bands (the high-pass output), per frame
    PairShelf shelf;  ///< a copy of the input shelf, written back at the end

    Wave (ChainFilters& f, const ChainRun& run) noexcept : r (run), h (run.work)
    {
        if (r.inputShelf != nullptr)
            shelf = *r.inputShelf;

        const V2 zero = _mm_setzero_pd();

        for (int j = 0; j < vectors; ++j)
        {
            const auto lo = L::slotOf (2 * j);
            const auto hasHi = 2 * j + 1 < stages;
            const auto hi = hasHi ? L::slotOf (2 * j + 1) : 0;
            const auto pick = [&] (const Pair* p, int slot, bool real) { return real ? v2 (p[slot]) : zero; };

            c[j].b0 = join (v2 (f.b0[lo]), pick (f.b0, hi, hasHi));
            c[j].b1 = join (v2 (f.b1[lo]), pick (f.b1, hi, hasHi));
            c[j].b2 = join (v2 (f.b2[lo]), pick (f.b2, hi, hasHi));
            c[j].a1 = join (v2 (f.a1[lo]), pick (f.a1, hi, hasHi));
            c[j].a2 = join (v2 (f.a2[lo]), pick (f.a2, hi, hasHi));
            s1[j] = join (v2 (f.s1[lo]), pick (f.s1, hi, hasHi));
            s2[j] = join (v2 (f.s2[lo]), pick (f.s2, hi, hasHi));
            y[j] = _mm256_setzero_pd();
        }
    }

    void store (ChainFilters& f) const noexcept
    {
        if (r.inputShelf != nullptr)
            *r.inputShelf = shelf;

        for (int k = 0; k < stages; ++k)
        {
            const auto slot = L::slotOf (k);
            f.s1[slot] = pair (half (s1[k / 2], k % 2));
            f.s2[slot] = pair (half (s2[k / 2], k % 2));
        }
    }

    /** The chain input of frame n: shelf, then the mid/side split. */
    V2 input (int n) noexcept
    {
        auto u = r.in[n];

        if (r.inputShelf != nullptr)
        {
            const auto out = shelf.b0 * u + shelf.b1 * shelf.x1 - shelf.a1 * shelf.y1;
            shelf.x1 = u;
            shelf.y1 = out;
            u = out;
        }

        if constexpr (ms)
            u = Pair { (u[0] + u[1]) * 0.5, (u[0] - u[1]) * 0.5 };

        if constexpr (! hp)
            h[n] = u;

        return v2 (u);
    }

    /** z = h + e (v - h): the bands' output v blended with the signal before them. */
    V2 blend (V2 v, int n) const noexcept
    {
        const auto before = h[n];
        return v2 (before + r.eqIn[n >> r.shift] * (pair (v) - before));
    }

    void emit (V2 v, int n) const noexcept
    {
        auto u = pair (v);

        if constexpr (ms)
            u = Pair { u[0] + u[1], u[0] - u[1] };

        r.out[n] = u;
    }

    static bool valid (int frame, int count) noexcept { return frame >= 0 && frame < count; }

    /** One step of the wavefront: stage k works on frame n - k. Unless every stage has
        a frame (full), stages without one keep their states. */
    template <bool full>
    void step (int n) noexcept
    {
        const auto count = r.count;
        V4 x[(unsigned) vectors];

        const auto in0 = full || n < count ? input (n) : _mm_setzero_pd();
        x[0] = join (in0, low (y[0]));

        for (int j = 1; j < vectors; ++j)
            x[j] = _mm256_permute2f128_pd (y[j - 1], y[j], 0x21);  // high of j - 1, low of j

        if constexpr (lp)
        {
            // The low-pass stage takes the blend of the last band's output.
            constexpr int k = L::lowPass, j = k / 2;
            const auto frame = n - k;

            if (full || valid (frame, count))
            {
                if constexpr (k % 2 == 1)
                    x[j] = join (low (x[j]), blend (low (y[j]), frame));
                else
                    x[j] = join (blend (high (y[j - 1]), frame), high (x[j]));
            }
        }

        for (int j = 0; j < vectors; ++j)
        {
            const auto loValid = full || valid (n - 2 * j, count);
            const auto hiValid = full || (2 * j + 1 < stages && valid (n - 2 * j - 1, count));

            if (! full && ! loValid && ! hiValid)
                continue;

            const auto& k = c[j];
            const auto out = _mm256_add_pd (_mm256_mul_pd (k.b0, x[j]), s1[j]);
            auto n1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (k.b1, x[j]), _mm256_mul_pd (k.a1, out)), s2[j]);
            auto n2 = _mm256_sub_pd (_mm256_mul_pd (k.b2, x[j]), _mm256_mul_pd (k.a2, out));

            if (! full)
            {
                if (! loValid)
                {
                    n1 = _mm256_blend_pd (n1, s1[j], 0x3);
                    n2 = _mm256_blend_pd (n2, s2[j], 0x3);
                }

                if (! hiValid)
                {
                    n1 = _mm256_blend_pd (n1, s1[j], 0xc);
                    n2 = _mm256_blend_pd (n2, s2[j], 0xc);
                }
            }

            y[j] = out;
            s1[j] = n1;
            s2[j] = n2;
        }

        if constexpr (hp)
            if (full || n < count)
                h[n] = pair (low (y[0]));

        if constexpr (lp)
        {
            constexpr int k = L::lowPass;
            if (full || valid (n - k, count))
                emit (half (y[k / 2], k % 2), n - k);
        }
        else
        {
            constexpr int k = L::lastBand;
            if (full || valid (n - k, count))
                emit (blend (half (y[k / 2], k % 2), n - k), n - k);
        }
    }

    void run() noexcept
    {
        const auto count = r.count;
        const auto steps = count + stages - 1;
        const auto fullFrom = stages - 1;  // from here on every stage has a frame ...
        const auto fullTo = count;         // ... until here

        if (fullFrom < fullTo)
        {
            for (int n = 0; n < fullFrom; ++n)
                step<false> (n);

            for (int n = fullFrom; n < fullTo; ++n)
                step<true> (n);

            for (int n = fullTo; n < steps; ++n)
                step<false> (n);
        }
        else
        {
            for (int n = 0; n < steps; ++n)
                step<false> (n);
        }
    }
};

template <bool hp, bool lp, bool ms>
void runWave (ChainFilters& f, const ChainRun& r) noexcept
{
    Wave<hp, lp, ms> wave (f, r);
    wave.run();
    wave.store (f);
}

template <bool ms>
void runMode (ChainFilters& f, const ChainRun& r) noexcept
{
    if (f.highPass)
    {
        if (f.lowPass)
            runWave<true, true, ms> (f, r);
        else
            runWave<true, false, ms> (f, r);
    }
    else
    {
        if (f.lowPass)
            runWave<false, true, ms> (f, r);
        else
            runWave<false, false, ms> (f, r);
    }
}

void runAvx2 (ChainFilters& f, const ChainRun& r) noexcept
{
    if (r.count <= 0)
        return;

    if (r.midSide)
        runMode<true> (f, r);
    else
        runMode<false> (f, r);
}
} // namespace

Kernel avx2Kernel() noexcept { return runAvx2; }
} // namespace kalvex::bandchain

#else

namespace kalvex::bandchain
{
Kernel avx2Kernel() noexcept { return nullptr; }
} // namespace kalvex::bandchain

#endif
