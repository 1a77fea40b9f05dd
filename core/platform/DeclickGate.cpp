/*
 * Turns requests for silence into a per-sample gain and reports when the output has gone quiet.
 * arm() raises a counter on the message thread; beginBlock() reads it before the DSP, and
 * process() acts on that reading afterwards, moving the gain towards 0 or back to 1. markSilent()
 * publishes the silenced generation for hasBeenSilentFor(), and release() lets the gain rise
 * again. The gain and counters carry over between blocks, so one fade may span several.
 */
#include "DeclickGate.h"

#include "core/dsp/DspConstants.h"

#include <algorithm>
#include <cmath>

namespace vindral
{
// The audio thread must never wait: every field is a lock-free atomic.
static_assert (std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free
               && std::atomic<std::int64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

namespace
{
constexpr double fadeOutMs = 5.0;
constexpr double fadeInMs = 10.0;
constexpr double giveUpSeconds = 0.25;
constexpr double fallbackRate = 44100.0;
constexpr float pi = kalvex::dsp::piFloat;
static_assert (pi == 3.14159265358979323846f);
} // namespace

void DeclickGate::beginBlock (bool hostBypassed) noexcept
{
    if (! hostBypassed)
    {
        // Read before the DSP, so a block that sees a release also sees what the message thread
        // wrote before it; a release arriving during the DSP waits for the next block.
        armSnapshot.store (armed.load (std::memory_order_acquire), std::memory_order_relaxed);
        releaseSnapshot.store (released.load (std::memory_order_acquire), std::memory_order_relaxed);
        snapshotValid.store (true, std::memory_order_relaxed);
        return;
    }

    snapshotValid.store (false, std::memory_order_relaxed);
    const auto armGen = armed.load (std::memory_order_acquire);

    if (armGen == released.load (std::memory_order_acquire) || armGen == givenUp.load (std::memory_order_relaxed))
    {
        currentGain.store (1.0f, std::memory_order_relaxed);
    }
    else
    {
        // With the gain left at 0, process() fades in from silence after the bypass instead of
        // jumping to full level.
        currentGain.store (0.0f, std::memory_order_relaxed);
        silent.store (armGen, std::memory_order_release);
    }

    silentSamples.store (0, std::memory_order_relaxed);
}

void DeclickGate::process (float* const* channels, int numChannels, int numSamples, double sampleRate,
                           double holdMs) noexcept
{
    int armGen, releaseGen;

    if (snapshotValid.load (std::memory_order_relaxed))
    {
        armGen = armSnapshot.load (std::memory_order_relaxed);
        releaseGen = releaseSnapshot.load (std::memory_order_relaxed);
    }
    else
    {
        armGen = armed.load (std::memory_order_acquire);
        releaseGen = released.load (std::memory_order_acquire);
    }

    snapshotValid.store (false, std::memory_order_relaxed);

    const bool fadingOut = armGen != releaseGen && armGen != givenUp.load (std::memory_order_relaxed);
    float g = currentGain.load (std::memory_order_relaxed);

    if (! fadingOut && g >= 1.0f)
    {
        silentSamples.store (0, std::memory_order_relaxed);
        return;
    }

    const double rate = sampleRate > 0.0 ? sampleRate : fallbackRate;
    const int n = std::max (0, numSamples);

    if (fadingOut)
    {
        // Refreshed in each fading-out block, so the whole hold is still left when the release
        // comes: 10 ms at 48000 Hz gives 480 samples.
        holdSamples.store ((int) std::ceil (std::max (holdMs, 0.0) * 0.001 * rate), std::memory_order_relaxed);

        if (g <= 0.0f)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                std::fill (channels[ch], channels[ch] + n, 0.0f);

            markSilent (armGen, n, rate);
            return;
        }
    }

    // At 48000 Hz the gain falls by 1/240 and rises by 1/480 per sample, so full fades take 240
    // and 480 samples.
    const auto down = (float) (1000.0 / (rate * fadeOutMs));
    const auto up = (float) (1000.0 / (rate * fadeInMs));
    int hold = holdSamples.load (std::memory_order_relaxed);

    for (int i = 0; i < n; ++i)
    {
        if (fadingOut)
            g = std::max (g - down, 0.0f);
        else if (g <= 0.0f && hold > 0)
            --hold;
        else
            g = std::min (g + up, 1.0f);

        // A raised cosine bends the straight ramp so that it starts and ends flat: 0 gives 0, 0.25
        // about 0.15, 1 gives 1.
        const float w = 0.5f - 0.5f * std::cos (pi * g);

        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= w;
    }

    holdSamples.store (hold, std::memory_order_relaxed);
    currentGain.store (g, std::memory_order_relaxed);

    if (fadingOut && g <= 0.0f)
        markSilent (armGen, n, rate);
    else
        silentSamples.store (0, std::memory_order_relaxed);
}

void DeclickGate::markSilent (int armGen, int numSamples, double rate) noexcept
{
    silent.store (armGen, std::memory_order_release);
    const auto count = silentSamples.load (std::memory_order_relaxed) + numSamples;

    // At 48000 Hz the limit is 12000 samples, which blocks of 512 pass on the 24th (12288). Giving
    // up covers this generation alone; the next arm() fades out again.
    if ((double) count > rate * giveUpSeconds)
    {
        givenUp.store (armGen, std::memory_order_relaxed);
        silentSamples.store (0, std::memory_order_relaxed);
    }
    else
    {
        silentSamples.store (count, std::memory_order_relaxed);
    }
}

int DeclickGate::arm() noexcept
{
    // Unsigned arithmetic: the generation may wrap around after 2^32 switches.
    return (int) ((std::uint32_t) armed.fetch_add (1, std::memory_order_acq_rel) + 1u);
}

void DeclickGate::release (int generation) noexcept
{
    // The gate opens when this equals the armed generation, so releasing an older one leaves a
    // newer request silent.
    released.store (generation, std::memory_order_release);
}

bool DeclickGate::hasBeenSilentFor (int generation) const noexcept
{
    // Generations wrap around: compare by their signed 32-bit difference.
    const auto difference = (std::int32_t) ((std::uint32_t) silent.load (std::memory_order_acquire)
                                            - (std::uint32_t) generation);
    // With generation 5 silenced, 4 and 5 answer true and 6 answers false.
    return difference >= 0;
}
} // namespace vindral
