#pragma once

#include "Biquad.h"
#include "PassiveBands.h"

#include <array>
#include <cstddef>

namespace kalvex
{
/** The per-sample signal path of both channels at the oversampled rate: the preamp's
    first saturation stage behind a low-frequency emphasis shelf, the high-pass filter,
    the seven band filters with the EQ-in blend, the low-pass filter, the stereo, L/R
    or M/S routing and the preamp's second, biased stage whose distortion products pass
    through a DC blocker.

    Audio thread only (apart from construction and the read-only state visitor). All
    arithmetic is in doubles; every rate-dependent coefficient is set outside the loop.
*/
class ChannelCore
{
public:
    static constexpr int numChannels = 2;
    static constexpr int numChainFilters = 9;   ///< seven bands, then high-pass, then low-pass
    static constexpr int highPassSlot = 7;
    static constexpr int lowPassSlot = 8;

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
    };

    /** Unity chains, pass filters off, preamp filters set for 48 kHz. */
    ChannelCore() noexcept;

    /** Runs the sub-block in place on numSamples << factorShift oversampled samples of
        each channel. */
    void process (double* left, double* right, const SubBlock& block) noexcept;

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
    const Biquad& chainFilter (int channel, int slot) const noexcept { return chains[(std::size_t) channel].coeffs[(std::size_t) slot]; }

    /** Whether a channel's high-pass / low-pass filter is switched on. */
    bool highPassOn (int channel) const noexcept { return chains[(std::size_t) channel].highPassOn; }
    bool lowPassOn (int channel) const noexcept { return chains[(std::size_t) channel].lowPassOn; }

    /** Calls fn (double) with every filter state of the core (chains, shelves, DC
        blockers); for diagnostics. */
    template <typename Fn>
    void forEachState (Fn&& fn) const
    {
        for (const auto& c : chains)
            for (int i = 0; i < numChainFilters; ++i)
            {
                fn (c.s1[(std::size_t) i]);
                fn (c.s2[(std::size_t) i]);
            }

        for (const auto& p : preamp)
            for (const auto* f : { &p.emphasis, &p.deEmphasis })
            {
                fn (f->x1);
                fn (f->y1);
            }

        for (const auto& p : preamp)
        {
            fn (p.dcBlocker.x1);
            fn (p.dcBlocker.y1);
        }
    }

private:
    struct Chain
    {
        std::array<Biquad, numChainFilters> coeffs {};
        std::array<double, numChainFilters> s1 {}, s2 {};
        bool highPassOn = false, lowPassOn = false;
    };

    struct FirstOrder
    {
        double b0 = 1.0, b1 = 0.0, a1 = 0.0, x1 = 0.0, y1 = 0.0;
    };

    struct DcBlocker
    {
        double r = 0.0, x1 = 0.0, y1 = 0.0;
    };

    struct Preamp
    {
        FirstOrder emphasis, deEmphasis;
        DcBlocker dcBlocker;
        double lastWidth = -1.0, lastBias = 0.0, t0 = 0.0, q = 1.0;  ///< second stage cache
    };

    void clearPreampStates() noexcept;

    std::array<Chain, numChannels> chains {};
    std::array<Preamp, numChannels> preamp {};
    int rememberedHighPass = unset, rememberedLowPass = unset;
    bool preampWasActive = false;

    static constexpr int unset = -1000;
};
} // namespace kalvex
