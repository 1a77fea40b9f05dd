/*
 * Runs tanh and log10 over arrays through a function pointer chosen for the processor: AVX2 if
 * present and built, else SSE, or a scalar loop without libmvec. The log10 choice is made at load
 * time and used by log10InPlace, while a tanh caller keeps the pointer it gets from bestTanhBatch.
 */
#include "VectorMath.h"

#include "CpuFeatures.h"

#include <cmath>

#if KALVEX_USE_LIBMVEC
 #include <emmintrin.h>
extern "C" __m128d _ZGVbN2v_tanh (__m128d) noexcept;
extern "C" __m128d _ZGVbN2v_log10 (__m128d) noexcept;
#endif

namespace kalvex::vectormath
{
namespace
{
[[maybe_unused]] void scalarTanh (double* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        values[i] = std::tanh (values[i]);
}

[[maybe_unused]] void scalarLog10 (double* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        values[i] = std::log10 (values[i]);
}

#if KALVEX_USE_LIBMVEC
template <__m128d (*f) (__m128d) noexcept>
void sseBatch (double* values, int count) noexcept
{
    int i = 0;

    for (; i + 2 <= count; i += 2)
        _mm_storeu_pd (values + i, f (_mm_loadu_pd (values + i)));

    // An odd count leaves one value, such as index 4 of 5. It takes the same vector routine, with
    // 1.0 filling the spare lane, to match its neighbours' rounding.
    if (i < count)
        values[i] = _mm_cvtsd_f64 (f (_mm_set_pd (1.0, values[i])));
}
#endif

Batch chooseLog10() noexcept
{
   #if KALVEX_USE_LIBMVEC
    if (cpu::hasAvx2())
        if (auto avx2 = avx2Log10Batch())
            return avx2;

    return sseBatch<_ZGVbN2v_log10>;
   #else
    return scalarLog10;
   #endif
}

// Chosen while the library loads, so no audio thread ever pays for the choice.
const Batch log10Batch = chooseLog10();
} // namespace

Batch bestTanhBatch() noexcept
{
   #if KALVEX_USE_LIBMVEC
    if (cpu::hasAvx2())
        if (auto avx2 = avx2TanhBatch())
            return avx2;

    return sseBatch<_ZGVbN2v_tanh>;
   #else
    return scalarTanh;
   #endif
}

void log10InPlace (double* values, int count) noexcept
{
    log10Batch (values, count);
}
} // namespace kalvex::vectormath
