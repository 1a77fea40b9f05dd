// The AVX2 routines, alone in their file: everything here is compiled for AVX2 and
// only runs after the processor was checked for it. Keep this file free of anything
// that other files could share (no standard headers beyond the intrinsics).

#include "VectorMath.h"

#if KALVEX_USE_LIBMVEC

 #pragma GCC target("avx2")
 #include <immintrin.h>

extern "C" __m256d _ZGVdN4v_tanh (__m256d) noexcept;
extern "C" __m256d _ZGVdN4v_log10 (__m256d) noexcept;

namespace kalvex::vectormath
{
namespace
{
template <__m256d (*f) (__m256d) noexcept>
__attribute__ ((target ("avx2"))) void avx2Batch (double* values, int count) noexcept
{
    int i = 0;

    for (; i + 4 <= count; i += 4)
        _mm256_storeu_pd (values + i, f (_mm256_loadu_pd (values + i)));

    if (i < count)
    {
        // The unused lanes hold 1, a value every routine takes.
        alignas (32) double padded[4] { 1.0, 1.0, 1.0, 1.0 };
        for (int k = 0; i + k < count; ++k)
            padded[k] = values[i + k];

        _mm256_store_pd (padded, f (_mm256_load_pd (padded)));

        for (int k = 0; i + k < count; ++k)
            values[i + k] = padded[k];
    }
}
} // namespace

Batch avx2TanhBatch() noexcept { return avx2Batch<_ZGVdN4v_tanh>; }
Batch avx2Log10Batch() noexcept { return avx2Batch<_ZGVdN4v_log10>; }
} // namespace kalvex::vectormath

#else

namespace kalvex::vectormath
{
Batch avx2TanhBatch() noexcept { return nullptr; }
Batch avx2Log10Batch() noexcept { return nullptr; }
} // namespace kalvex::vectormath

#endif
