#pragma once

#include "BandChain.h"
#include "Biquad.h"
#include "PassiveBands.h"
#include "VectorMath.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace kalvex
{
/** The per-sample signal path of both channels at the oversampled rate: the preamp's
    first saturation stage behind a low-frequency emphasis shelf, the high-pass filter,
    the seven band filters with the EQ-in blend, the low-pass filter, the stereo, L/R
    or M/S routing and the preamp's second, biased stage whose distortion products pass
    through a DC blocker.

    The two channels run side by side in the two lanes of a double pair, each lane
    doing exactly the arithmetic of its channel.

    Audio thread only (apart from construction and the read-only accessors). All
    arithmetic is in doubles; every rate-dependent coefficient is set outside the loop.
*/
class ChannelCore
{
public:
    static constexpr int numChannels = 2;
    static constexpr int numChainFilters = 9;   ///< seven bands, then high-pass, then low-pass
    static constexpr int highPassSlot = 7;
    static constexpr int lowPassSlot = 8;

    /** Two doubles: lane 0 is channel 0, lane 1 channel 1. */
    using Pair = DoublePair;

    /** A lane mask, as comparing two pairs gives it (all bits set where true). */
    using Mask = decltype (Pair {} > Pair {});

    static constexpr int maxBaseSamples = 64;
    static constexpr int maxFrames = maxBaseSamples * 4;

    /** The control values of one sub-block, at the base rate (one per base sample). */
    struct SubBlock
    {
        const double* eqIn = nullptr;   ///< EQ-in amount 0..1
        const double* clean = nullptr;  ///< "Clean" amount 0..1
        const double* iron = nullptr;   ///< "Iron" amount 0..1
        const double* drive = nullptr;  ///< drive gain
        int numSamples = 0;             ///< base-rate samples (at most 64)
        int factorShift = 0;            ///< log2 of the oversampling factor
        double tolerance = 0.0;         ///< one value for the whole sub-block
        int mode = 0;                   ///< 0 Stereo, 1 L/R, 2 M/S
        bool controlsRest = false;      ///< every row holds one value: only its first entry is read
    };

    /** Unity chains, pass filters off, preamp filters set for 48 kHz. */
    ChannelCore() noexcept;

    /** Runs the sub-block in place on numSamples << factorShift oversampled frames
        (numSamples at most maxBaseSamples, factorShift at most 2). */
    void process (Pair* frames, const SubBlock& block) noexcept;

    /** Zeroes the states of all nine biquads of both chains; coefficients and the
        pass filters' on/off flags stay. */
    void clearChainStates() noexcept;

    /** Sets the emphasis and de-emphasis shelves (40 Hz, gain 8) and the 2 Hz DC
        blockers for the oversampled rate, clears their states and marks the preamp
        inactive. */
    void setPreampFiltersForRate (double rate) noexcept;

    /** Forgets the remembered pass-filter choices, so the next update designs both. */
    void forgetPassFilterChoices() noexcept;

    /** Designs the high-pass filter for "hpf" index h and the low-pass filter for "lpf"
        index l at the oversampled rate, each only when its index changed. States stay. */
    void updatePassFilters (int h, int l, double rate) noexcept;

    /** Copies the seven band filters' coefficients of a design into a channel's chain;
        its states stay. */
    void loadBandCoefficients (int channel, const PassiveBands& design) noexcept;

    /** The coefficients of filter slot 0..8 of a channel's chain. */
    Biquad chainFilter (int channel, int slot) const noexcept;

    /** Whether the high-pass / low-pass filter is switched on (both channels alike). */
    bool highPassOn (int) const noexcept { return chain.highPass; }
    bool lowPassOn (int) const noexcept { return chain.lowPass; }

    /** True while every filter state (chains, shelves, DC blockers) and the second
        stage's cache hold finite numbers. A NaN or an infinity that reaches a
        recursive filter stays there for good; the block engine asks after every
        sub-block. */
    bool statesAreFinite() const noexcept;

    /** Zeroes every filter state of both channels (chains, shelves, DC blockers) and
        forgets the second stage's cache; coefficients and the pass filters' on/off
        flags stay. */
    void clearAllStates() noexcept;

    /** Calls fn (double) with every filter state of both channels (chains, shelves, DC
        blockers), for checks on the states such as denormals after a long silence.
        Not on the audio thread while it runs. */
    template <typename Fn>
    void forEachFilterState (Fn&& fn) const
    {
        const auto both = [&fn] (const Pair& p)
        {
            fn (p[0]);
            fn (p[1]);
        };

        for (std::size_t i = 0; i < (std::size_t) numChainFilters; ++i)
        {
            both (chain.s1[i]);
            both (chain.s2[i]);
        }

        for (const auto* f : { &emphasis, &deEmphasis })
        {
            both (f->x1);
            both (f->y1);
        }

        both (dcBlocker.x1);
        both (dcBlocker.y1);
    }

private:

    struct DcBlocker
    {
        Pair r, x1, y1;
    };

    void clearPreampStates() noexcept;
    void setFilter (int slot, const Biquad& filter) noexcept;
    void runChainKernel (Pair* signal, const SubBlock& block, PairShelf* inputShelf) noexcept;

    ChainFilters chain {};
    bandchain::Kernel chainKernel = nullptr;  ///< the fastest implementation of the chains

    PairShelf emphasis {}, deEmphasis {};
    DcBlocker dcBlocker {};
    Pair lastWidth {}, lastBias {}, t0 {}, q {};  ///< the second stage's cache, per lane

    // Work space of one sub-block: the emphasised frames, tanh arguments, and per base sample the
    // preamp's gains, widths, biases and cached second-stage terms.
    std::array<Pair, maxFrames> shelved {}, scratch {}, chainWork {};
    std::array<Pair, maxBaseSamples> gain {}, widthRow {}, biasRow {}, t0Row {}, qRow {};
    std::array<Mask, maxBaseSamples> gainOn {}, widthOn {};

    vectormath::Batch tanhBatch = nullptr;  ///< one routine for every tanh of the preamp

    int rememberedHighPass = -1000, rememberedLowPass = -1000;
    bool preampWasActive = false;
};
} // namespace kalvex
