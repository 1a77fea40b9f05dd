/*
 * Turns parameter values into ramps, filter designs and per-sample gain rows, and drives the audio
 * through them in sub-blocks. Each sub-block is trimmed into equal wet and dry frames, the wet
 * frames pass through the core (oversampled if chosen), and the output stage blends the two back
 * into the host buffer. Band redesigns follow the ramps, and a counter tells the render loop when
 * the core must load new coefficients. Preparation has to come first, because it sets the ramp
 * lengths, creates the oversamplers and makes the first designs. The response curve reads the
 * parameters directly, so it shows where the ramps will settle.
 */
#include "BlockEngine.h"

#include "CpuFeatures.h"
#include "DspConstants.h"
#include "core/params/ParameterIds.h"
#include "core/params/ParameterLayout.h"

#include <algorithm>
#include <cmath>

namespace kalvex
{
namespace
{
/** A parameter's plain value; 0 should it ever not be a number (the parameters
    refuse such values, so this is the last line, not the rule). */
inline float load (const std::atomic<float>* p) noexcept
{
    const auto v = p->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : 0.0f;
}

/** A choice parameter's index: its plain value rounded and clamped to 0..maxIndex. */
inline int choiceIndex (const std::atomic<float>* p, int maxIndex) noexcept
{
    // Callers use the result as a table index or a shift count, so the clamp is what keeps those
    // in range; a value that is not a number has already become 0.
    return juce::jlimit (0, maxIndex, (int) std::lround (load (p)));
}

/** The gain of a dB value, 0 at -100 dB and below. */
inline float gainOf (float db) noexcept
{
    // 0.05 is 1/20: 20 dB gives 10, -20 dB gives 0.1.
    return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
}

/** Writes a ramp's next n values (as doubles) into row, what n calls of getNextValue
    give; a ramp at rest (whose every value is its target) only sets row[0]. Returns
    whether the ramp was moving. */
template <typename Ramp>
bool nextValuesOrRest (Ramp& ramp, double* row, int n) noexcept
{
    // A resting ramp leaves row[1] onwards with stale values, so the caller must either read entry
    // 0 alone or fill the rest. A ramp that ends inside the sub-block still counts as moving, and
    // its target is repeated to the end of the row.
    if (! ramp.isSmoothing())
    {
        row[0] = (double) ramp.getTargetValue();
        return false;
    }

    for (int i = 0; i < n; ++i)
        row[i] = (double) ramp.getNextValue();

    return true;
}

// The input and output stages run channel by channel over the frames, so that they
// run on whole vectors; each sample still meets the operations of the formulas in
// their order. Written once, compiled for any x86-64 processor and for AVX2 (without
// FMA, so every product is rounded before its sum).
#define KALVEX_ALWAYS_INLINE inline __attribute__ ((always_inline))

/** The output stage's per-sample values; with atRest only their first entries count. */
struct OutputRows
{
    const double* wetGain;
    const double* outGain;
    const double* mix;
    const double* fade;
};

/** Lane `lane` of the frames into channel x: e = G wet - dry; unless delta,
    e = dry + k e; y = e V; x = y + (x - y) fade. */
template <bool atRest, bool delta>
KALVEX_ALWAYS_INLINE void mixLaneBody (float* __restrict x, const double* __restrict wet, const double* __restrict dry,
                                       int lane, int m, const OutputRows& g) noexcept
{
    for (int i = 0; i < m; ++i)
    {
        // atRest is a template constant, so the choice of index is settled at compile time and the
        // loop stays free of branches.
        const auto r = atRest ? 0 : i;
        const auto w = wet[2 * i + lane];
        const auto d = dry[2 * i + lane];
        const auto e = g.wetGain[r] * w - d;
        const auto y = (delta ? e : d + g.mix[r] * e) * g.outGain[r];
        // The bypass fade needs the untouched host sample, not the dry frame, which already
        // carries the input trim; it is read before x[i] is overwritten.
        const auto in = (double) x[i];
        // A fade of 0 gives y and 1 gives the input. With G = V = 1, w = 0.6, d = 0.2 and k = 0.5,
        // y is 0.4; an input of 0.2 and a fade of 0.25 then give 0.35.
        x[i] = (float) (y + (in - y) * g.fade[r]);
    }
}

/** The trimmed input of channel x into lane `lane` of the dry and the wet frames. */
template <bool trimMoves>
KALVEX_ALWAYS_INLINE void trimLaneBody (const float* __restrict x, double* __restrict dry, double* __restrict wet,
                                        int lane, int m, const double* __restrict trim) noexcept
{
    for (int i = 0; i < m; ++i)
    {
        const auto v = (double) x[i] * trim[trimMoves ? i : 0];
        // Wet and dry start as the same value, so whatever differs between them at the output
        // stage comes from the processing in between.
        dry[2 * i + lane] = v;
        wet[2 * i + lane] = v;
    }
}

using MixLane = void (*) (float*, const double*, const double*, int, int, const OutputRows&) noexcept;
using TrimLane = void (*) (const float*, double*, double*, int, int, const double*) noexcept;

// The plain wrappers and their AVX2 twins give the shared loop bodies addresses that fit the
// function tables.
template <bool atRest, bool delta>
void mixLanePlain (float* x, const double* wet, const double* dry, int lane, int m, const OutputRows& g) noexcept
{
    mixLaneBody<atRest, delta> (x, wet, dry, lane, m, g);
}

template <bool trimMoves>
void trimLanePlain (const float* x, double* dry, double* wet, int lane, int m, const double* trim) noexcept
{
    trimLaneBody<trimMoves> (x, dry, wet, lane, m, trim);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <bool atRest, bool delta>
__attribute__ ((target ("avx2"))) void mixLaneAvx2 (float* x, const double* wet, const double* dry, int lane, int m,
                                                    const OutputRows& g) noexcept
{
    // The body is forced inline so that it is compiled under this function's AVX2 target; called
    // as a separate function it would keep the plain instruction set.
    mixLaneBody<atRest, delta> (x, wet, dry, lane, m, g);
}

template <bool trimMoves>
__attribute__ ((target ("avx2"))) void trimLaneAvx2 (const float* x, double* dry, double* wet, int lane, int m,
                                                     const double* trim) noexcept
{
    trimLaneBody<trimMoves> (x, dry, wet, lane, m, trim);
}
#endif

struct StageLoops
{
    MixLane mix[2][2];   ///< [atRest][delta]
    TrimLane trim[2];    ///< [trimMoves]
};

// Picks one set of loops for the processor the program runs on. The initialisers must follow the
// index order of StageLoops, false before true in each dimension: mix[1][0] is the resting loop
// without delta.
StageLoops chooseStageLoops() noexcept
{
   #if defined(__x86_64__) && defined(__GNUC__)
    if (cpu::hasAvx2())
        return { { { mixLaneAvx2<false, false>, mixLaneAvx2<false, true> }, { mixLaneAvx2<true, false>, mixLaneAvx2<true, true> } },
                 { trimLaneAvx2<false>, trimLaneAvx2<true> } };
   #endif

    return { { { mixLanePlain<false, false>, mixLanePlain<false, true> }, { mixLanePlain<true, false>, mixLanePlain<true, true> } },
             { trimLanePlain<false>, trimLanePlain<true> } };
}

// Chosen while the library loads, so no audio thread ever pays for the choice.
const StageLoops stageLoops = chooseStageLoops();

inline float onAtHalf (const std::atomic<float>* p) noexcept
{
    return load (p) >= 0.5f ? 1.0f : 0.0f;
}

/** The shape factor of a shape choice, as the ramps carry it. */
inline float shapeOf (const std::atomic<float>* p) noexcept
{
    // The clamp to 0..2 keeps the index within the first three shape factors.
    return (float) shapeFactors[choiceIndex (p, 2)];
}
} // namespace

// Looks each parameter up once, so that the audio thread needs no search by name. The atomics
// belong to the tree, which must therefore outlive the engine, and every id must already exist in
// it because load dereferences the pointers unchecked.
BlockEngine::BlockEngine (juce::AudioProcessorValueTreeState& tree)
{
    for (int set = 0; set < 2; ++set)
        for (int band = 0; band < numBands; ++band)
        {
            params.gains[(size_t) set][(size_t) band] = tree.getRawParameterValue (ids::gains (set)[(size_t) band]);
            params.shapes[(size_t) set][(size_t) band] = tree.getRawParameterValue (ids::shapes (set)[(size_t) band]);
        }

    params.inTrim = tree.getRawParameterValue (ids::inTrim);
    params.outTrim = tree.getRawParameterValue (ids::outTrim);
    params.preamp = tree.getRawParameterValue (ids::preamp);
    params.eqIn = tree.getRawParameterValue (ids::eqIn);
    params.stereo = tree.getRawParameterValue (ids::stereo);
    params.bypass = tree.getRawParameterValue (ids::bypass);
    params.step = tree.getRawParameterValue (ids::step);
    params.range = tree.getRawParameterValue (ids::range);
    params.hpf = tree.getRawParameterValue (ids::hpf);
    params.lpf = tree.getRawParameterValue (ids::lpf);
    params.autoGain = tree.getRawParameterValue (ids::autoGain);
    params.mix = tree.getRawParameterValue (ids::mix);
    params.delta = tree.getRawParameterValue (ids::delta);
    params.tolerance = tree.getRawParameterValue (ids::tolerance);
    params.focus = tree.getRawParameterValue (ids::focus);
    params.drive = tree.getRawParameterValue (ids::drive);
    params.os = tree.getRawParameterValue (ids::os);
}

BlockEngine::~BlockEngine() = default;

//==============================================================================
BlockEngine::Targets BlockEngine::readTargets() const noexcept
{
    Targets t {};
    const auto preamp = choiceIndex (params.preamp, 2);

    t.inTrim = gainOf (load (params.inTrim));
    t.outTrim = gainOf (load (params.outTrim));
    t.drive = gainOf (load (params.drive));
    t.bypass = load (params.bypass) > 0.5f ? 1.0f : 0.0f;
    t.eqIn = onAtHalf (params.eqIn);
    t.mix = load (params.mix) / 100.0f;
    // The three-way preamp choice becomes two on/off ramps, so that a change fades instead of
    // switching: choice 0 gives 0 and 0, choice 1 gives 1 and 0, choice 2 gives 0 and 1.
    t.clean = preamp == 1 ? 1.0f : 0.0f;
    t.iron = preamp == 2 ? 1.0f : 0.0f;
    t.focus = load (params.focus) / 100.0f;
    t.tolerance = load (params.tolerance) / 100.0f;
    t.autoGain = onAtHalf (params.autoGain);

    for (int set = 0; set < 2; ++set)
    {
        t.gains[(size_t) set] = bandGains (set);

        for (size_t band = 0; band < (size_t) numBands; ++band)
            t.shapes[(size_t) set][band] = shapeOf (params.shapes[(size_t) set][band]);
    }

    return t;
}

// Runs on every rendered block: an unchanged target leaves its ramp alone, while a new one starts
// a full-length ramp from the current value. The compensation ramp is absent because its target
// follows the designs and is set per sub-block.
void BlockEngine::setRampTargets (const Targets& t) noexcept
{
    inTrimRamp.setTargetValue (t.inTrim);
    outTrimRamp.setTargetValue (t.outTrim);
    driveRamp.setTargetValue (t.drive);
    bypassRamp.setTargetValue (t.bypass);
    eqInRamp.setTargetValue (t.eqIn);
    mixRamp.setTargetValue (t.mix);
    cleanRamp.setTargetValue (t.clean);
    ironRamp.setTargetValue (t.iron);
    focusRamp.setTargetValue (t.focus);
    toleranceRamp.setTargetValue (t.tolerance);
    autoGainRamp.setTargetValue (t.autoGain);

    for (size_t set = 0; set < 2; ++set)
        for (size_t band = 0; band < (size_t) numBands; ++band)
        {
            bandGainRamps[set][band].setTargetValue (t.gains[set][band]);
            bandShapeRamps[set][band].setTargetValue (t.shapes[set][band]);
        }
}

void BlockEngine::resetRamps (const Targets& t) noexcept
{
    // Ramp lengths count samples at the base rate, since the ramps advance by host samples even
    // when the core is oversampled: 0.02 s at 48000 Hz is 960 samples. Setting current and target
    // together makes playback start without a glide.
    const auto jump = [this] (auto& ramp, double seconds, float value)
    {
        ramp.reset (baseRate, seconds);
        ramp.setCurrentAndTargetValue (value);
    };

    jump (inTrimRamp, 0.02, t.inTrim);
    jump (outTrimRamp, 0.02, t.outTrim);
    jump (driveRamp, 0.03, t.drive);
    jump (bypassRamp, 0.02, t.bypass);
    jump (eqInRamp, 0.02, t.eqIn);
    jump (mixRamp, 0.02, t.mix);
    jump (cleanRamp, 0.03, t.clean);
    jump (ironRamp, 0.03, t.iron);
    jump (focusRamp, 0.03, t.focus);
    jump (toleranceRamp, 0.05, t.tolerance);
    jump (autoGainRamp, 0.05, t.autoGain);

    for (size_t set = 0; set < 2; ++set)
        for (size_t band = 0; band < (size_t) numBands; ++band)
        {
            jump (bandGainRamps[set][band], 0.03, t.gains[set][band]);
            jump (bandShapeRamps[set][band], 0.03, t.shapes[set][band]);
        }
}

int BlockEngine::channelModeParameter() const noexcept
{
    return choiceIndex (params.stereo, 2);
}

int BlockEngine::factorFromParameter() const noexcept
{
    // Choices 0, 1 and 2 give the factors 1, 2 and 4.
    return 1 << choiceIndex (params.os, 2);
}

std::array<float, BlockEngine::numBands> BlockEngine::bandGains (int set) const noexcept
{
    const auto s = (size_t) juce::jlimit (0, 1, set);
    const auto step = load (params.step) >= 0.5f;
    const auto halve = choiceIndex (params.range, 1) == 1;
    std::array<float, numBands> g {};

    for (size_t band = 0; band < g.size(); ++band)
    {
        auto v = load (params.gains[s][band]);

        // Rounding comes before halving, so step with the halved range still allows half decibels:
        // 2.7 becomes 3 and then 1.5. The other order would give 1.35, rounded to 1.
        if (step)
            v = std::round (v);

        if (halve)
            v *= 0.5f;

        g[band] = v;
    }

    return g;
}

//==============================================================================
void BlockEngine::prepare (double sampleRate)
{
    // The comparison also fails for a rate that is not a number, which then falls back to 48000
    // too.
    baseRate = sampleRate > 0.0 ? sampleRate : 48000.0;

    // Both oversamplers exist from here on, whichever factor is chosen, so that a later switch on
    // the audio thread only has to reset them.
    oversampler2 = std::make_unique<WetDryOversampler> (1);
    oversampler4 = std::make_unique<WetDryOversampler> (2);
    dryFrames.fill (DoublePair {});
    wetFrames.fill (DoublePair {});

    // The ramps and the channel mode must be set before setOversampling, whose band designs read
    // both. The compensation ramp comes last because its start value needs the estimate those
    // designs produce.
    resetRamps (readTargets());

    channelMode = channelModeParameter();
    prepared = true;
    setOversampling (factorFromParameter());

    compensationRamp.reset (baseRate, 0.1);
    compensationRamp.setCurrentAndTargetValue (autoGainTarget());
}

void BlockEngine::setOversampling (int newFactor) noexcept
{
    // The factor and the rate change first because every design below uses the new rate. The
    // factor is atomic since the curve reads it from another thread.
    factor.exchange (newFactor);
    oversampledRate = newFactor * baseRate;

    for (auto* os : { oversampler2.get(), oversampler4.get() })
        if (os != nullptr)
            os->reset();

    // The same hpf and lpf choices need new coefficients at the new rate, so the remembered
    // choices are dropped before the update that compares against them.
    core.forgetPassFilterChoices();
    updatePassFilters();
    updateBandDesigns();
    core.clearChainStates();
    core.setPreampFiltersForRate (oversampledRate);
}

WetDryOversampler* BlockEngine::oversampler() const noexcept
{
    const auto f = factor.load (std::memory_order_relaxed);
    // A null result means the core runs at the base rate, either because the factor is 1 or
    // because nothing has been prepared yet.
    return f == 2 ? oversampler2.get() : f == 4 ? oversampler4.get() : nullptr;
}

void BlockEngine::updatePassFilters() noexcept
{
    core.updatePassFilters ((int) std::lround (load (params.hpf)), (int) std::lround (load (params.lpf)), oversampledRate);
}

//==============================================================================
void BlockEngine::updateEstimatePoints() noexcept
{
    // The points depend on the rate alone, so redesigns at an unchanged rate reuse them. The exact
    // comparison works because estimateRate is a copy of the same value.
    if (oversampledRate == estimateRate)
        return;

    estimateRate = oversampledRate;
    usableEstimatePoints = 0;

    for (int j = 0; j < numEstimatePoints; ++j)
    {
        // Spaces the points evenly in pitch over 40 to 16000 Hz, each in the middle of its slot:
        // with 24 points the first lies near 45.3 Hz and the last near 14.1 kHz.
        const auto f = 40.0 * std::pow (400.0, (j + 0.5) / numEstimatePoints);

        // The frequencies rise with j, so the first one too close to half the rate ends the list.
        // At a rate of 22050 Hz the limit is 9922.5 Hz and 22 points remain.
        if (! (f < 0.45 * oversampledRate))
            break;

        const auto p = ProbePoint::at (f, oversampledRate);
        estimateCos[(size_t) j] = p.cosW;
        estimateSin[(size_t) j] = p.sinW;
        estimateCos2[(size_t) j] = p.cos2W;
        estimateSin2[(size_t) j] = p.sin2W;
        // Gives low frequencies less say: the weight is 0.5 at 100 Hz, about 0.17 at the first
        // point and close to 1 at the top.
        estimateWeights[(size_t) j] = f * f / (f * f + 10000.0);
        ++usableEstimatePoints;
    }
}

double BlockEngine::estimateDb (const PassiveBands& design) noexcept
{
    double power = 0.0, weights = 0.0;

    // 10^(S/10) of the summed dB S is the product of the filters' power ratios.
    design.responsePowers (estimateCos.data(), estimateSin.data(), estimateCos2.data(), estimateSin2.data(),
                           usableEstimatePoints, estimatePowers.data());

    for (size_t j = 0; j < (size_t) usableEstimatePoints; ++j)
    {
        power += estimatePowers[j] * estimateWeights[j];
        weights += estimateWeights[j];
    }

    // The mean is taken over power, not over decibels, so boosts count for more than cuts. Equal
    // weights on powers 1 and 4 give 2.5, or about 4 dB. With no usable point the estimate is 0 dB
    // instead of a division by zero.
    return weights > 0.0 ? 10.0 * std::log10 (power / weights) : 0.0;
}

void BlockEngine::updateBandDesigns() noexcept
{
    const auto tol = (double) toleranceRamp.getCurrentValue();
    // One design can serve both channels only in mode 0 with the tolerance resting at 0. Otherwise
    // channel 1 gets its own design, and channel1Design tells render which one to load.
    const auto two = channelMode != 0 || tol > 0.0 || toleranceRamp.isSmoothing();
    const auto count = two ? 2 : 1;
    channel1Design = two ? 1 : 0;

    updateEstimatePoints();
    double estimateSum = 0.0;

    for (int d = 0; d < count; ++d)
    {
        auto record = BandShape::fromFocus ((double) focusRamp.getCurrentValue());
        // Mode 0 takes set 0 for both designs, so they can differ only through the tolerance; the
        // other modes give design 0 set 0 and design 1 set 1.
        const auto set = (size_t) (channelMode == 0 ? 0 : d);
        BandGains gains {};

        for (size_t band = 0; band < (size_t) numBands; ++band)
        {
            gains[band] = (double) bandGainRamps[set][band].getCurrentValue();
            record.shape[band] = (double) bandShapeRamps[set][band].getCurrentValue();
        }

        // Runs after the shapes have been written into the record, since writing them afterwards
        // would undo any change made to them here. Mode 2 leaves the tolerance out of its band
        // designs.
        if (channelMode != 2)
            record.applyTolerance (tol, d);

        designs[(size_t) d].design (oversampledRate, gains, record);
        estimateSum += estimateDb (designs[(size_t) d]);
    }

    // Two designs are averaged in decibels, so both channels share one compensation and their
    // balance is kept.
    autoGainEstimate = estimateSum / count;
    // The changed count is what makes render load the new coefficients; a redesign that left it
    // alone would never be heard.
    ++designCount;
}

float BlockEngine::autoGainTarget() const noexcept
{
    // The estimate is held to 12 dB either way and then inverted: 6 dB gives a gain of about 0.5,
    // and 15 dB counts as 12 and gives about 0.25.
    const auto e = load (params.eqIn) >= 0.5f ? juce::jlimit (-12.0, 12.0, autoGainEstimate) : 0.0;

    if (e != lastTargetDb)  // the same e gives the same gain
    {
        lastTargetDb = e;
        lastTarget = (float) std::pow (10.0, -e / 20.0);
    }

    return lastTarget;
}

// Covers the ramps that advanceDesignRamps moves, both sets in every mode. A set the current mode
// does not use must still reach its target, or it would be stale when a mode change brings it in.
bool BlockEngine::designControlsMoving() const noexcept
{
    if (focusRamp.isSmoothing() || toleranceRamp.isSmoothing())
        return true;

    for (size_t set = 0; set < 2; ++set)
        for (size_t band = 0; band < (size_t) numBands; ++band)
            if (bandGainRamps[set][band].isSmoothing() || bandShapeRamps[set][band].isSmoothing())
                return true;

    return false;
}

// Jumps the ramps to the end of the sub-block, so one design holds for all its samples. Because
// the redesign follows the jump, the last one of a glide uses the exact targets. A 0.03 s glide at
// 48000 Hz takes 1440 samples, or 23 designs in full sub-blocks.
void BlockEngine::advanceDesignRamps (int numSamples) noexcept
{
    focusRamp.skip (numSamples);
    toleranceRamp.skip (numSamples);

    for (size_t set = 0; set < 2; ++set)
        for (size_t band = 0; band < (size_t) numBands; ++band)
        {
            bandGainRamps[set][band].skip (numSamples);
            bandShapeRamps[set][band].skip (numSamples);
        }
}

//==============================================================================
void BlockEngine::processOversampled (int m, int mode) noexcept
{
    const auto f = factor.load (std::memory_order_relaxed);

    ChannelCore::SubBlock block;
    // The rows and numSamples stay at the base rate even when the core receives oversampled
    // frames; factorShift, the base-2 logarithm of the factor, tells it how many frames belong to
    // each entry.
    block.eqIn = eqInRow.data();
    block.clean = cleanRow.data();
    block.iron = ironRow.data();
    block.drive = driveRow.data();
    block.numSamples = m;
    block.tolerance = (double) toleranceRamp.getCurrentValue();
    block.mode = mode;
    block.controlsRest = coreRowsRest;

    if (auto* os = oversampler(); f > 1 && os != nullptr)
    {
        // Up, worked on, down; the dry signal goes up and straight down beside it.
        block.factorShift = f == 4 ? 2 : 1;
        auto* up = os->up (wetFrames.data(), dryFrames.data(), m);
        core.process (up, block);
        // Reads the processed wet frames back and brings the dry ones down the same way, so that
        // both arrive with equal delay and can be mixed without comb filtering.
        os->down (wetFrames.data(), dryFrames.data(), m);
        return;
    }

    block.factorShift = 0;
    core.process (wetFrames.data(), block);
}

void BlockEngine::render (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto n = juce::jmin (numChannels, buffer.getNumChannels(), 2);
    if (n <= 0)
        return;

    // Targets, mode and factor are read before any redesign, so that all work in this block sees
    // one state of the controls.
    setRampTargets (readTargets());
    deltaOn = load (params.delta) >= 0.5f;
    channelMode = channelModeParameter();

    const auto wantedFactor = factorFromParameter();
    // Before prepare there are no oversamplers to run, so the factor stays as it is until then.
    if (wantedFactor != factor.load (std::memory_order_relaxed) && prepared)
        setOversampling (wantedFactor);

    updatePassFilters();

    // The mode has no ramp that would trigger a redesign, so a change is caught here. The initial
    // -1 matches no mode and forces a design in the first block.
    if (channelMode != designedMode)
    {
        designedMode = channelMode;
        updateBandDesigns();
    }

    // Once the bypass fade has finished, the buffer already holds the wanted output and is left as
    // it is. The states are cleared so that no old tail sounds on return; switching bypass off
    // sets the ramp moving above, which leads past this exit.
    if (bypassRamp.getCurrentValue() >= 1.0f && ! bypassRamp.isSmoothing())
    {
        core.clearChainStates();
        return;
    }

    float* const x0 = buffer.getWritePointer (0);
    float* const x1 = n > 1 ? buffer.getWritePointer (1) : nullptr;
    const auto total = buffer.getNumSamples();

    for (int p = 0; p < total; p += maxSubBlock)
    {
        // The rows and frames hold maxSubBlock entries, so a host block of 150 samples runs as 64,
        // 64 and 22.
        const auto m = juce::jmin (maxSubBlock, total - p);

        if (designControlsMoving())
        {
            advanceDesignRamps (m);
            updateBandDesigns();
        }

        // Comparing counts catches redesigns from every source, including those made in prepare or
        // by a factor switch, and loads several of them just once.
        if (loadedDesignCount != designCount)
        {
            core.loadBandCoefficients (0, designs[0]);
            core.loadBandCoefficients (1, designs[(size_t) channel1Design]);
            loadedDesignCount = designCount;  // the chains now hold the latest designs
        }

        // The estimate may have changed with the redesign above, so the ramp is re-aimed in every
        // sub-block.
        compensationRamp.setTargetValue (autoGainTarget());

        // Input stage: per-sample controls into the rows, trimmed input into the dry buffer.
        const auto trimMoves = nextValuesOrRest (inTrimRamp, inTrimRow.data(), m);
        {
            // The braces evaluate from left to right, and the flags must stay in the order of the
            // row list below, which pairs them by position.
            const bool moves[] { nextValuesOrRest (eqInRamp, eqInRow.data(), m),
                                 nextValuesOrRest (cleanRamp, cleanRow.data(), m),
                                 nextValuesOrRest (ironRamp, ironRow.data(), m),
                                 nextValuesOrRest (driveRamp, driveRow.data(), m) };

            // The core reads only the first entries of rows that all rest; otherwise the
            // resting rows are filled.
            coreRowsRest = ! (moves[0] || moves[1] || moves[2] || moves[3]);

            if (! coreRowsRest)
            {
                size_t r = 0;
                for (auto* row : { eqInRow.data(), cleanRow.data(), ironRow.data(), driveRow.data() })
                    if (! moves[r++])
                        std::fill (row + 1, row + m, row[0]);
            }
        }

        {
            const auto trim = stageLoops.trim[trimMoves ? 1 : 0];
            // Views the frames as a flat array with channel 0 at 2i and channel 1 at 2i + 1, which
            // requires each pair to be two adjacent doubles.
            auto* const dry = (double*) dryFrames.data();
            auto* const wet = (double*) wetFrames.data();
            trim (x0 + p, dry, wet, 0, m, inTrimRow.data());
            // Mono input feeds both lanes, so the core has a valid second channel; the output
            // stage then ignores that lane.
            trim (x1 != nullptr ? x1 + p : x0 + p, dry, wet, 1, m, inTrimRow.data());
        }

        processOversampled (m, channelMode);

        // Output stage: compensation, mix or delta, output gain, bypass crossfade.
        if (prepareOutputRows (m, trimMoves))
            mixOutput<true> (x0 + p, x1 != nullptr ? x1 + p : nullptr, m);
        else
            mixOutput<false> (x0 + p, x1 != nullptr ? x1 + p : nullptr, m);

        // A NaN or an infinity (in the input, or from a control) that has reached a
        // filter or an oversampler would stay in its state for good and silence
        // everything after it: start those states afresh. Finite audio never gets here.
        if (! statesAreFinite())
            clearNonFiniteStates();
    }
}

// Advances the five output ramps by one sub-block, so it must run exactly once for each. trimMoves
// is handed in because the trim ramp was already drawn for the input stage, and its row is reused
// here.
bool BlockEngine::prepareOutputRows (int m, bool trimMoves) noexcept
{
    auto* const a = autoGainRow.data();
    auto* const c = compensationRow.data();
    auto* const o = outTrimRow.data();
    auto* const k = mixRow.data();
    auto* const b = bypassRow.data();
    auto* const t = inTrimRow.data();

    const auto aMoves = nextValuesOrRest (autoGainRamp, a, m);
    const auto cMoves = nextValuesOrRest (compensationRamp, c, m);
    const auto oMoves = nextValuesOrRest (outTrimRamp, o, m);
    const auto kMoves = nextValuesOrRest (mixRamp, k, m);
    const auto bMoves = nextValuesOrRest (bypassRamp, b, m);

    // V = o (1 + a (1/t - 1)): the output gain, which with auto gain on also undoes the
    // input trim; G = 1 + a (c - 1): the compensation applied to the wet signal; and the
    // raised-cosine bypass fade (cos (0) is exactly 1, so b = 0 gives 0).
    const auto outGainOf = [] (double oi, double ai, double ti) { return oi * (1.0 + ai * (1.0 / ti - 1.0)); };
    // With a = 0.5 and c = 0.5, G is 0.75. In the output gain, o = 1, a = 1 and t = 2 give 0.5,
    // which cancels the trim.
    const auto wetGainOf = [] (double ai, double ci) { return 1.0 + ai * (ci - 1.0); };
    // Half way through the bypass ramp the fade is 0.5, and it flattens at both ends, so the
    // crossfade starts and stops without a corner.
    const auto fadeOf = [] (double bi) { return bi == 0.0 ? 0.0 : 0.5 - 0.5 * std::cos (dsp::pi * bi); };

    // With auto gain resting at 0, G is exactly 1 whatever the (finite) compensation.
    const auto compensationMatters = aMoves || a[0] != 0.0;

    // A moving compensation that cannot be heard is left out, so with auto gain off the short path
    // stays available while the estimate glides.
    if (! (trimMoves || aMoves || (cMoves && compensationMatters) || oMoves || kMoves || bMoves))
    {
        // Every control rests: one value each serves the whole sub-block.
        outGainRow[0] = outGainOf (o[0], a[0], t[0]);
        wetGainRow[0] = wetGainOf (a[0], c[0]);
        fadeRow[0] = fadeOf (b[0]);
        return true;
    }

    // From here on the rows are read sample by sample, so those at rest need all m entries,
    // including the input trim row, which the input stage left with one.
    for (auto [row, moves] : { std::pair { a, aMoves }, { c, cMoves }, { o, oMoves }, { k, kMoves }, { b, bMoves }, { t, trimMoves } })
        if (! moves)
            std::fill (row + 1, row + m, row[0]);

    if (trimMoves || aMoves || oMoves)
    {
        for (int i = 0; i < m; ++i)
            outGainRow[(size_t) i] = outGainOf (o[i], a[i], t[i]);
    }
    else
    {
        // The cosines, divisions and products are skipped where their inputs rest; one value is
        // spread over the row instead.
        std::fill (outGainRow.begin(), outGainRow.begin() + m, outGainOf (o[0], a[0], t[0]));
    }

    for (int i = 0; i < m; ++i)
        wetGainRow[(size_t) i] = wetGainOf (a[i], c[i]);

    if (bMoves || b[0] != 0.0)
    {
        for (int i = 0; i < m; ++i)
            fadeRow[(size_t) i] = fadeOf (b[i]);
    }
    else
    {
        std::fill (fadeRow.begin(), fadeRow.begin() + m, 0.0);
    }

    return false;
}

// atRest must be the result of prepareOutputRows for this same sub-block: the resting loops read
// only entry 0, and the moving ones read m entries that exist only after the false return.
template <bool atRest>
void BlockEngine::mixOutput (float* left, float* right, int m) noexcept
{
    const OutputRows rows { wetGainRow.data(), outGainRow.data(), mixRow.data(), fadeRow.data() };
    const auto mix = stageLoops.mix[atRest ? 1 : 0][deltaOn ? 1 : 0];
    const auto* const wet = (const double*) wetFrames.data();
    const auto* const dry = (const double*) dryFrames.data();

    mix (left, wet, dry, 0, m, rows);

    if (right != nullptr)
        mix (right, wet, dry, 1, m, rows);
}

bool BlockEngine::statesAreFinite() const noexcept
{
    if (! core.statesAreFinite())
        return false;

    auto* os = oversampler();
    // Only the oversampler in use can have taken in new samples; the idle one is reset when the
    // factor changes.
    return os == nullptr || os->statesAreFinite();
}

void BlockEngine::clearNonFiniteStates() noexcept
{
    // Only states are cleared. The designs stay loaded, and the output already written for this
    // sub-block is not changed.
    core.clearAllStates();

    // The oversamplers' states are their own: reset the pair in use (nothing allocates).
    if (auto* os = oversampler())
        os->reset();
}

//==============================================================================
float BlockEngine::getMagnitudeDb (int set, double hz, double processorSampleRate) noexcept
{
    const auto s = juce::jlimit (0, 1, set);
    const auto base = processorSampleRate > 0.0 ? processorSampleRate : 48000.0;
    // The audio filters run at the oversampled rate, so the curve is worked out there too: a
    // factor of 2 at 48000 Hz gives 96000.
    const auto rate = factor.load() * base;
    double result = 0.0;

    if (load (params.eqIn) >= 0.5f)
    {
        const auto g = bandGains (s);
        BandGains gains {};
        // Takes the parameters rather than the ramps, which belong to the audio thread, and hence
        // shows the settled response while the sound is still gliding.
        auto record = BandShape::fromFocus ((double) (load (params.focus) / 100.0f));

        for (size_t band = 0; band < (size_t) numBands; ++band)
        {
            gains[band] = (double) g[band];
            record.shape[band] = (double) shapeOf (params.shapes[(size_t) s][band]);
        }

        result = curve.bandsDb (s, hz, rate, gains, record);
    }

    const auto point = ProbePoint::at (hz, rate);
    const auto h = (int) std::lround (load (params.hpf));
    const auto l = (int) std::lround (load (params.lpf));

    // The filters are in series, so their decibels add. Choice 0 has to be skipped here because
    // highPassFrequency would return 160 for it.
    if (h >= 1)
        result += designHighPass (highPassFrequency (h), rate).magnitudeDb (point);

    // At 44100 Hz without oversampling the limit is 19845 Hz, so the 20000 Hz choice adds nothing;
    // at twice the rate it does.
    if (l >= 1 && lowPassIsUsable (l, rate))
        result += designLowPass (lowPassFrequency (l), rate).magnitudeDb (point);

    return (float) result;
}
} // namespace kalvex
