#pragma once

#include "ChannelCore.h"
#include "PassiveBands.h"
#include "ResponseCurve.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

namespace kalvex
{
/** The DSP block engine: turns one host block into processed audio.

    It reads every parameter once per block through atomic raw values cached at
    construction, smooths each control with a ramp, works in sub-blocks of at most 64
    samples, redesigns the band network while its controls move, runs the channel core
    at the oversampled rate (with a dry path through its own oversampler so both keep
    the same delay) and builds the output with auto gain, mix, delta, output trim and a
    bypass crossfade. A NaN or an infinity that reaches a filter or oversampler state
    (from the input audio or from a control) is cleared out after the sub-block it
    came in, so the audio after it is finite again.

    Threads: prepare() is called by the host outside the audio callback; render() and
    the operations it uses run on the audio thread and neither lock nor allocate;
    getMagnitudeDb() runs on the message thread and touches only its own designs, the
    atomic parameter values and the atomic oversampling factor.
*/
class BlockEngine
{
public:
    static constexpr int maxSubBlock = 64;
    static constexpr int numBands = BandShape::numBands;

    /** Caches the raw-value handles of every parameter the engine reads. */
    explicit BlockEngine (juce::AudioProcessorValueTreeState& tree);
    ~BlockEngine();

    /** Creates the four oversamplers (wet and dry for 2x and 4x), sizes the work
        buffers, resets every ramp to the current parameter values and switches to the
        "os" factor. Not on the audio thread. */
    void prepare (double sampleRate);

    /** Processes the first numChannels (1 or 2) channels of the buffer in place.
        Audio thread. */
    void render (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /** The seven band gains in dB of set 0 (A) or 1 (B), straight from the parameters,
        with step (whole dB, halves away from zero) and range (halved) applied.
        Any thread. */
    std::array<float, numBands> bandGains (int set) const noexcept;

    /** Redesigns the band network (one or two designs) from the ramps' current values
        and updates the auto-gain estimate. Audio thread (or prepare). */
    void updateBandDesigns() noexcept;

    /** Switches the oversampling factor (1, 2 or 4): resets the oversamplers, redesigns
        every filter for the new rate and clears the filter states. Allocates nothing.
        Audio thread (or prepare). */
    void setOversampling (int factor) noexcept;

    /** The auto-gain compensation as a gain: 10^(-e/20) with e the estimate clamped to
        -12..12 dB while "eqIn" is on, else 1. Audio thread. */
    float autoGainTarget() const noexcept;

    /** Runs the wet work buffer's first m samples through the channel core at the
        oversampled rate and delays the dry work buffer by the same amount. Audio thread. */
    void processOversampled (int m, int mode) noexcept;

    /** Designs the pass filters of both channels when "hpf" or "lpf" changed.
        Audio thread (or prepare). */
    void updatePassFilters() noexcept;

    /** The curve's response in dB for band set 0 or 1 (clamped) at hz: the band network
        as the audio path will settle to it plus the pass filters, at the current
        oversampling factor times the processor's rate (48000 when that is not positive).
        Message thread. */
    float getMagnitudeDb (int set, double hz, double processorSampleRate) noexcept;

    /** The current oversampling factor (1, 2 or 4). Any thread. */
    int getOversamplingFactor() const noexcept { return factor.load(); }

    /** The auto-gain estimate in dB of the current designs. Audio thread. */
    double getAutoGainEstimate() const noexcept { return autoGainEstimate; }

    /** The channel core (read only; diagnostics and tests). */
    const ChannelCore& channelCore() const noexcept { return core; }

    /** Band design 0 or 1 of the audio path (read only; diagnostics and tests). */
    const PassiveBands& bandDesign (int index) const noexcept { return designs[(size_t) index]; }

    /** How many band redesigns the audio path has made (diagnostics and tests). */
    int getDesignCount() const noexcept { return designCount; }

    /** The curve's designs (read only; diagnostics and tests). Message thread. */
    const ResponseCurve& responseCurve() const noexcept { return curve; }

private:
    using Linear = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using Multiplicative = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;
    using Oversampler = juce::dsp::Oversampling<double>;

    struct Parameters
    {
        std::array<std::array<std::atomic<float>*, numBands>, 2> gains {}, shapes {};
        std::atomic<float>* inTrim = nullptr;
        std::atomic<float>* outTrim = nullptr;
        std::atomic<float>* preamp = nullptr;
        std::atomic<float>* eqIn = nullptr;
        std::atomic<float>* stereo = nullptr;
        std::atomic<float>* bypass = nullptr;
        std::atomic<float>* step = nullptr;
        std::atomic<float>* range = nullptr;
        std::atomic<float>* hpf = nullptr;
        std::atomic<float>* lpf = nullptr;
        std::atomic<float>* autoGain = nullptr;
        std::atomic<float>* mix = nullptr;
        std::atomic<float>* delta = nullptr;
        std::atomic<float>* tolerance = nullptr;
        std::atomic<float>* focus = nullptr;
        std::atomic<float>* drive = nullptr;
        std::atomic<float>* os = nullptr;
    };

    /** The ramp targets the parameters give now. */
    struct Targets
    {
        float inTrim, outTrim, drive, bypass, eqIn, mix, clean, iron, focus, tolerance, autoGain;
        std::array<std::array<float, numBands>, 2> gains, shapes;
    };

    Targets readTargets() const noexcept;
    void setRampTargets (const Targets& t) noexcept;
    void resetRamps (const Targets& t) noexcept;
    bool designControlsMoving() const noexcept;
    void advanceDesignRamps (int numSamples) noexcept;
    double estimateDb (const PassiveBands& design) noexcept;
    void updateEstimatePoints() noexcept;
    int channelModeParameter() const noexcept;
    int factorFromParameter() const noexcept;
    void clearNonFiniteStates() noexcept;
    Oversampler* wetOversampler() const noexcept;
    Oversampler* dryOversampler() const noexcept;

    Parameters params;

    double baseRate = 48000.0;
    std::atomic<int> factor { 1 };
    double oversampledRate = 48000.0;
    bool prepared = false;

    std::unique_ptr<Oversampler> wet2, dry2, wet4, dry4;
    juce::AudioBuffer<double> dryBuffer, wetBuffer;
    std::array<double, maxSubBlock> eqInRow {}, cleanRow {}, ironRow {}, driveRow {}, inTrimRow {};

    Multiplicative inTrimRamp, outTrimRamp, driveRamp, compensationRamp;
    Linear bypassRamp, eqInRamp, mixRamp, cleanRamp, ironRamp, focusRamp, toleranceRamp, autoGainRamp;
    std::array<std::array<Linear, numBands>, 2> bandGainRamps, bandShapeRamps;

    int channelMode = 0;            ///< the mode read for the current block
    int designedMode = -1;          ///< the mode of the last design (-1: none yet)
    bool deltaOn = false;

    std::array<PassiveBands, 2> designs {};
    int channel1Design = 0;
    double autoGainEstimate = 0.0;
    int designCount = 0;

    static constexpr int numEstimatePoints = 24;
    std::array<double, numEstimatePoints> estimateCos {}, estimateSin {}, estimateCos2 {}, estimateSin2 {};
    std::array<double, numEstimatePoints> estimateWeights {}, estimatePowers {};
    int usableEstimatePoints = 0;
    double estimateRate = 0.0;

    ChannelCore core;
    ResponseCurve curve;

    JUCE_DECLARE_NON_COPYABLE (BlockEngine)
};
} // namespace kalvex
