#pragma once

/** tanh and log10 over arrays of doubles with glibc's vector maths where it is
    available (two or four values per call, within a few ulps of the scalar functions),
    else the scalar functions.

    One routine must serve every value of one computation, so that a result never
    depends on where a value sits in an array.
*/
namespace kalvex::vectormath
{
/** Replaces values[0 .. count) by f (value). Real-time safe. */
using Batch = void (*) (double* values, int count) noexcept;

/** The fastest tanh routine this processor runs: AVX2 (4 lanes), SSE (2 lanes) or
    scalar. Call it outside the audio thread and keep the pointer. */
Batch bestTanhBatch() noexcept;

/** log10 in place, dispatched once per process (any thread, real-time safe). */
void log10InPlace (double* values, int count) noexcept;

/** The AVX2 routines (only call them when the processor has AVX2); null when not built. */
Batch avx2TanhBatch() noexcept;
Batch avx2Log10Batch() noexcept;
} // namespace kalvex::vectormath
