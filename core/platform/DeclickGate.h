#pragma once

#include <atomic>
#include <cstdint>

namespace vindral
{
/** The declick gate: fades the output to silence while the platform swaps many
    parameters at once, holds the silence a little, then fades back in.

    The message thread asks for silence by arming a new generation and, once its
    queued switches have run, releases that generation. The audio thread fades out
    (5 ms) while an armed generation is neither released nor given up, records which
    generation it has silenced, and fades in (after the hold, over 10 ms) otherwise.
    A silence that lasts more than a quarter of a second gives up on its own, so a
    stalled message thread can never keep the output muted.

    Every field crosses threads as an individual atomic; nothing here locks,
    allocates or calls into the system.
*/
class DeclickGate
{
public:
    DeclickGate() = default;

    //==============================================================================
    /** Audio thread, at the start of every block, before the DSP.
        Not bypassed: takes the consistent pair of generations that process() will use.
        Bypassed by the host: the bypassed path runs no gate, so the gate counts as
        silent at once for a pending generation (gain 0), or open when none is pending. */
    void beginBlock (bool hostBypassed) noexcept;

    /** Audio thread, after the DSP of every block that is not host-bypassed: applies
        the fade to the first numChannels channels. A sample rate that is not above 0
        counts as 44100 Hz. */
    void process (float* const* channels, int numChannels, int numSamples, double sampleRate,
                  double holdMs) noexcept;

    //==============================================================================
    /** Message thread: asks for silence; returns the new arm generation. */
    int arm() noexcept;

    /** Message thread: the switches of this generation have run; the gate may open. */
    void release (int generation) noexcept;

    /** Any thread: whether the gate has been silent for this generation (or a later one). */
    bool hasBeenSilentFor (int generation) const noexcept;

    //==============================================================================
    /** Any thread: observers for the platform and for tests. */
    int armGeneration() const noexcept       { return armed.load (std::memory_order_acquire); }
    int releaseGeneration() const noexcept   { return released.load (std::memory_order_acquire); }
    int silentGeneration() const noexcept    { return silent.load (std::memory_order_acquire); }
    int givenUpGeneration() const noexcept   { return givenUp.load (std::memory_order_acquire); }
    float gain() const noexcept              { return currentGain.load (std::memory_order_relaxed); }
    int holdSamplesLeft() const noexcept     { return holdSamples.load (std::memory_order_relaxed); }

private:
    void markSilent (int armGen, int numSamples, double rate) noexcept;

    std::atomic<int> armed { 0 };     // message thread (increment)
    std::atomic<int> released { 0 };  // message thread
    std::atomic<int> silent { 0 };     // audio thread
    std::atomic<float> currentGain { 1.0f };
    std::atomic<int> givenUp { 0 };
    std::atomic<std::int64_t> silentSamples { 0 };
    std::atomic<int> holdSamples { 0 };
    std::atomic<int> armSnapshot { 0 }, releaseSnapshot { 0 };
    std::atomic<bool> snapshotValid { false };
};
} // namespace vindral
