#pragma once

/** The filter chains of both channels run side by side: for every frame the optional
    input shelf, the mid/side split, the high-pass filter, the seven band filters with
    the EQ-in blend, the low-pass filter and the mid/side sum.

    Two implementations give the same results bit for bit: the plain one, frame after
    frame, and a faster one for processors with AVX2. Plain data and functions; audio
    thread (one ChainFilters is used by one thread at a time).
*/
namespace kalvex
{
/** Two doubles: lane 0 is channel 0, lane 1 channel 1. */
using DoublePair = double __attribute__ ((vector_size (16)));

/** The nine biquads of both chains (the seven bands, then the high-pass filter, then
    the low-pass filter), each lane one channel, with their transposed-direct-form-II
    states: y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y. */
struct ChainFilters
{
    static constexpr int numFilters = 9;
    static constexpr int highPassSlot = 7;
    static constexpr int lowPassSlot = 8;

    DoublePair b0[numFilters] {}, b1[numFilters] {}, b2[numFilters] {}, a1[numFilters] {}, a2[numFilters] {};
    DoublePair s1[numFilters] {}, s2[numFilters] {};
    bool highPass = false;  ///< the high-pass filter is in the chain
    bool lowPass = false;   ///< the low-pass filter is in the chain
};

/** A first-order filter on both lanes, y = b0 x + b1 x1 - a1 y1, with its states. */
struct PairShelf
{
    DoublePair b0 {}, b1 {}, a1 {}, x1 {}, y1 {};

    /** Filters one frame. (The AVX2 kernel keeps its own copy of this step: code it
        shares with other files must not be compiled for AVX2.) */
    DoublePair run (DoublePair x) noexcept
    {
        const auto y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

/** One run of frames through the chains. */
struct ChainRun
{
    const DoublePair* in = nullptr;  ///< the input frames
    DoublePair* out = nullptr;       ///< the output frames (may be the input)
    DoublePair* work = nullptr;      ///< scratch room for count frames, apart from in and out
    int count = 0;                   ///< frames (at most 256)
    const double* eqIn = nullptr;    ///< the EQ-in amount of frame k is eqIn[k >> shift] (31: eqIn[0])
    int shift = 0;
    bool midSide = false;            ///< chain 0 runs the mid, chain 1 the side
    PairShelf* inputShelf = nullptr; ///< run before everything else when given
};

namespace bandchain
{
/** Processes one run; the fastest implementation the processor has. */
using Kernel = void (*) (ChainFilters& filters, const ChainRun& run) noexcept;

/** The plain implementation, frame by frame: the reference for every other. */
void runReference (ChainFilters& filters, const ChainRun& run) noexcept;

/** The fastest kernel this processor runs. Call it outside the audio thread and keep
    the pointer. */
Kernel best() noexcept;

/** The AVX2 kernel (only call it when the processor has AVX2); null when not built. */
Kernel avx2Kernel() noexcept;
} // namespace bandchain
} // namespace kalvex
