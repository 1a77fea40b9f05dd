#pragma once

#include "BandChain.h"

namespace kalvex
{
/** The wet and the dry oversampler of one factor (2x: one stage, 4x: two stages), run
    side by side: each is a juce::dsp::Oversampling<double> with two channels,
    half-band polyphase IIR filters, maximum quality and no integer-latency delay, and
    computes exactly what that class computes (the same filters, operations and order),
    only with both channels of both signals in the four lanes of one vector.

    The signals are frames (DoublePair, lane 0 channel 0, lane 1 channel 1) of at most
    maxInput base-rate samples. The wet signal goes up, is worked on at the oversampled
    rate and comes down; the dry signal goes up and straight down again, so that it
    carries the wet signal's delay and filtering.

    Construction designs the filters (it allocates: not on the audio thread); reset, up
    and down run on the audio thread and allocate nothing.
*/
class WetDryOversampler
{
public:
    static constexpr int maxInput = 64;
    static constexpr int maxSections = 8;

    /** stages: 1 for 2x, 2 for 4x. With plainLoops the loops compiled for any x86-64
        processor run even where faster ones could (for tests). */
    explicit WetDryOversampler (int stages, bool plainLoops = false);

    /** Clears every filter state. */
    void reset() noexcept;

    /** True while every filter state holds a finite number (a NaN or an infinity that
        got in stays for good). */
    bool statesAreFinite() const noexcept;

    /** Up-samples n frames of both signals; returns the n times factor frames of the
        oversampled wet signal, to be worked on in place before down(). */
    DoublePair* up (const DoublePair* wet, const DoublePair* dry, int n) noexcept;

    /** Down-samples the worked wet signal into wet and the oversampled dry signal into
        dry, n frames each (the n of the last up()). */
    void down (DoublePair* wet, DoublePair* dry, int n) noexcept;

    int getFactor() const noexcept { return 1 << numStages; }

    using Quad = double __attribute__ ((vector_size (32)));

    /** One 2x stage: the allpass coefficients of its up and down filters (the direct
        path's first, as the juce class lists them) and their states. */
    struct Stage
    {
        double up[maxSections] {}, down[maxSections] {};
        int upDirect = 0, upCount = 0, downDirect = 0, downCount = 0;
        Quad upState[maxSections] {}, downState[maxSections] {};
        Quad delay {};
    };

    /** The loops of up() and down(); the fastest the processor runs is chosen once. */
    struct Kernels
    {
        void (*up) (Stage* stages, int numStages, const DoublePair* wet, const DoublePair* dry, int n, Quad* middle,
                    DoublePair* topWet, DoublePair* topDry) noexcept;
        void (*down) (Stage* stages, int numStages, DoublePair* wet, DoublePair* dry, int n, Quad* middle,
                      const DoublePair* topWet, const DoublePair* topDry) noexcept;
    };

private:
    int numStages;
    Stage stages[2];
    Kernels kernels;

    Quad middle[maxInput * 2] {};  ///< between the two stages of 4x
    DoublePair topWet[maxInput * 4] {}, topDry[maxInput * 4] {};
};
} // namespace kalvex
