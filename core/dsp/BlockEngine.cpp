#include "BlockEngine.h"

#include "core/params/ParameterIds.h"
#include "core/params/ParameterLayout.h"

#include <cmath>

namespace kalvex
{
namespace
{
constexpr double pi = 3.1415926535897932384626433832795;

inline float load (const std::atomic<float>* p) noexcept
{
    return p->load (std::memory_order_relaxed);
}

/** A choice parameter's index: its plain value rounded and clamped to 0..maxIndex. */
inline int choiceIndex (const std::atomic<float>* p, int maxIndex) noexcept
{
    return juce::jlimit (0, maxIndex, (int) std::lround (load (p)));
}

/** The gain of a dB value, 0 at -100 dB and below. */
inline float gainOf (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
}

/** Whether the first n values are all finite (x * 0 is 0 for finite x, NaN otherwise). */
inline bool allFinite (const double* x, int n) noexcept
{
    double sum = 0.0;

    for (int i = 0; i < n; ++i)
        sum += x[i] * 0.0;

    return sum == 0.0;
}

inline float onAtHalf (const std::atomic<float>* p) noexcept
{
    return load (p) >= 0.5f ? 1.0f : 0.0f;
}

/** The shape factor of a shape choice, as the ramps carry it. */
inline float shapeOf (const std::atomic<float>* p) noexcept
{
    return (float) shapeFactors[choiceIndex (p, 2)];
}
} // namespace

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

    dryBuffer.setSize (2, maxSubBlock);
    wetBuffer.setSize (2, maxSubBlock);
    dryBuffer.clear();
    wetBuffer.clear();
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
    baseRate = sampleRate > 0.0 ? sampleRate : 48000.0;

    const auto make = [] (size_t stages)
    {
        auto os = std::make_unique<Oversampler> (2, stages, Oversampler::filterHalfBandPolyphaseIIR, true, false);
        os->initProcessing ((size_t) maxSubBlock);
        return os;
    };

    wet2 = make (1);
    dry2 = make (1);
    wet4 = make (2);
    dry4 = make (2);

    dryBuffer.setSize (2, maxSubBlock);
    wetBuffer.setSize (2, maxSubBlock);

    resetRamps (readTargets());

    channelMode = channelModeParameter();
    prepared = true;
    setOversampling (factorFromParameter());

    compensationRamp.reset (baseRate, 0.1);
    compensationRamp.setCurrentAndTargetValue (autoGainTarget());
}

void BlockEngine::setOversampling (int newFactor) noexcept
{
    factor.exchange (newFactor);
    oversampledRate = newFactor * baseRate;

    for (auto* os : { wet2.get(), dry2.get(), wet4.get(), dry4.get() })
        if (os != nullptr)
            os->reset();

    core.forgetPassFilterChoices();
    updatePassFilters();
    updateBandDesigns();
    core.clearChainStates();
    core.setPreampFiltersForRate (oversampledRate);
}

BlockEngine::Oversampler* BlockEngine::wetOversampler() const noexcept
{
    const auto f = factor.load (std::memory_order_relaxed);
    return f == 2 ? wet2.get() : f == 4 ? wet4.get() : nullptr;
}

BlockEngine::Oversampler* BlockEngine::dryOversampler() const noexcept
{
    const auto f = factor.load (std::memory_order_relaxed);
    return f == 2 ? dry2.get() : f == 4 ? dry4.get() : nullptr;
}

void BlockEngine::updatePassFilters() noexcept
{
    core.updatePassFilters ((int) std::lround (load (params.hpf)), (int) std::lround (load (params.lpf)), oversampledRate);
}

//==============================================================================
void BlockEngine::updateEstimatePoints() noexcept
{
    if (oversampledRate == estimateRate)
        return;

    estimateRate = oversampledRate;
    usableEstimatePoints = 0;

    for (int j = 0; j < numEstimatePoints; ++j)
    {
        const auto f = 40.0 * std::pow (400.0, (j + 0.5) / numEstimatePoints);

        if (! (f < 0.45 * oversampledRate))
            break;

        const auto p = ProbePoint::at (f, oversampledRate);
        estimateCos[(size_t) j] = p.cosW;
        estimateSin[(size_t) j] = p.sinW;
        estimateCos2[(size_t) j] = p.cos2W;
        estimateSin2[(size_t) j] = p.sin2W;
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

    return weights > 0.0 ? 10.0 * std::log10 (power / weights) : 0.0;
}

void BlockEngine::updateBandDesigns() noexcept
{
    const auto tol = (double) toleranceRamp.getCurrentValue();
    const auto two = channelMode != 0 || tol > 0.0 || toleranceRamp.isSmoothing();
    const auto count = two ? 2 : 1;
    channel1Design = two ? 1 : 0;

    updateEstimatePoints();
    double estimateSum = 0.0;

    for (int d = 0; d < count; ++d)
    {
        auto record = BandShape::fromFocus ((double) focusRamp.getCurrentValue());
        const auto set = (size_t) (channelMode == 0 ? 0 : d);
        BandGains gains {};

        for (size_t band = 0; band < (size_t) numBands; ++band)
        {
            gains[band] = (double) bandGainRamps[set][band].getCurrentValue();
            record.shape[band] = (double) bandShapeRamps[set][band].getCurrentValue();
        }

        if (channelMode != 2)
            record.applyTolerance (tol, d);

        designs[(size_t) d].design (oversampledRate, gains, record);
        estimateSum += estimateDb (designs[(size_t) d]);
    }

    autoGainEstimate = estimateSum / count;
    ++designCount;
}

float BlockEngine::autoGainTarget() const noexcept
{
    const auto e = load (params.eqIn) >= 0.5f ? juce::jlimit (-12.0, 12.0, autoGainEstimate) : 0.0;
    return (float) std::pow (10.0, -e / 20.0);
}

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
    block.eqIn = eqInRow.data();
    block.clean = cleanRow.data();
    block.iron = ironRow.data();
    block.drive = driveRow.data();
    block.numSamples = m;
    block.tolerance = (double) toleranceRamp.getCurrentValue();
    block.mode = mode;

    auto* wetOs = wetOversampler();
    auto* dryOs = dryOversampler();

    if (f > 1 && wetOs != nullptr && dryOs != nullptr)
    {
        block.factorShift = f == 4 ? 2 : 1;

        auto wetBlock = juce::dsp::AudioBlock<double> (wetBuffer).getSubBlock (0, (size_t) m);
        auto drySub = juce::dsp::AudioBlock<double> (dryBuffer).getSubBlock (0, (size_t) m);

        auto up = wetOs->processSamplesUp (wetBlock);
        dryOs->processSamplesUp (drySub);
        dryOs->processSamplesDown (drySub);

        core.process (up.getChannelPointer (0), up.getChannelPointer (1), block);

        wetOs->processSamplesDown (wetBlock);
        return;
    }

    block.factorShift = 0;
    core.process (wetBuffer.getWritePointer (0), wetBuffer.getWritePointer (1), block);
}

void BlockEngine::render (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto n = juce::jmin (numChannels, buffer.getNumChannels(), 2);
    if (n <= 0)
        return;

    setRampTargets (readTargets());
    deltaOn = load (params.delta) >= 0.5f;
    channelMode = channelModeParameter();

    const auto wantedFactor = factorFromParameter();
    if (wantedFactor != factor.load (std::memory_order_relaxed) && prepared)
        setOversampling (wantedFactor);

    updatePassFilters();

    if (channelMode != designedMode)
    {
        designedMode = channelMode;
        updateBandDesigns();
    }

    if (bypassRamp.getCurrentValue() >= 1.0f && ! bypassRamp.isSmoothing())
    {
        core.clearChainStates();
        return;
    }

    float* const x0 = buffer.getWritePointer (0);
    float* const x1 = n > 1 ? buffer.getWritePointer (1) : nullptr;
    const auto total = buffer.getNumSamples();

    double* const dry0 = dryBuffer.getWritePointer (0);
    double* const dry1 = dryBuffer.getWritePointer (1);
    double* const wet0 = wetBuffer.getWritePointer (0);
    double* const wet1 = wetBuffer.getWritePointer (1);

    for (int p = 0; p < total; p += maxSubBlock)
    {
        const auto m = juce::jmin (maxSubBlock, total - p);

        if (designControlsMoving())
        {
            advanceDesignRamps (m);
            updateBandDesigns();
        }

        core.loadBandCoefficients (0, designs[0]);
        core.loadBandCoefficients (1, designs[(size_t) channel1Design]);

        compensationRamp.setTargetValue (autoGainTarget());

        // Input stage: trimmed input into the dry buffer, per-sample controls into the rows.
        for (int i = 0; i < m; ++i)
        {
            const auto t = inTrimRamp.getNextValue();
            const auto in0 = x0[p + i];
            const auto in1 = x1 != nullptr ? x1[p + i] : in0;
            dry0[i] = (double) in0 * (double) t;
            dry1[i] = (double) in1 * (double) t;

            const auto k = (size_t) i;
            eqInRow[k] = (double) eqInRamp.getNextValue();
            cleanRow[k] = (double) cleanRamp.getNextValue();
            ironRow[k] = (double) ironRamp.getNextValue();
            driveRow[k] = (double) driveRamp.getNextValue();
            inTrimRow[k] = (double) t;
        }

        std::copy (dry0, dry0 + m, wet0);
        std::copy (dry1, dry1 + m, wet1);

        processOversampled (m, channelMode);

        // Output stage: compensation, mix or delta, output gain, bypass crossfade.
        for (int i = 0; i < m; ++i)
        {
            const auto a = (double) autoGainRamp.getNextValue();
            const auto c = (double) compensationRamp.getNextValue();
            const auto o = (double) outTrimRamp.getNextValue();
            const auto k = (double) mixRamp.getNextValue();
            const auto b = (double) bypassRamp.getNextValue();
            const auto t = inTrimRow[(size_t) i];

            const auto outGain = o * (1.0 + a * (1.0 / t - 1.0));
            const auto wetGain = 1.0 + a * (c - 1.0);
            const auto fade = b == 0.0 ? 0.0 : 0.5 - 0.5 * std::cos (pi * b);  // cos (0) is exactly 1

            const auto mixOne = [&] (float* x, double wet, double dry)
            {
                auto e = wetGain * wet - dry;
                if (! deltaOn)
                    e = dry + k * e;

                const auto y = e * outGain;
                const auto in = (double) x[p + i];
                x[p + i] = (float) (y + (in - y) * fade);
            };

            mixOne (x0, wet0[i], dry0[i]);

            if (x1 != nullptr)
                mixOne (x1, wet1[i], dry1[i]);
        }

        // A NaN or an infinity (in the input, or from a control) that has reached a
        // filter or an oversampler would stay in its state for good and silence
        // everything after it: start those states afresh. Finite audio never gets here.
        if (! core.statesAreFinite() || ! allFinite (wet0, m) || ! allFinite (wet1, m)
            || ! allFinite (dry0, m) || ! allFinite (dry1, m))
            clearNonFiniteStates();
    }
}

void BlockEngine::clearNonFiniteStates() noexcept
{
    core.clearAllStates();

    // The oversamplers' states are their own: reset the pair in use (nothing allocates).
    if (auto* os = wetOversampler())
        os->reset();

    if (auto* os = dryOversampler())
        os->reset();
}

//==============================================================================
float BlockEngine::getMagnitudeDb (int set, double hz, double processorSampleRate) noexcept
{
    const auto s = juce::jlimit (0, 1, set);
    const auto base = processorSampleRate > 0.0 ? processorSampleRate : 48000.0;
    const auto rate = factor.load() * base;
    double result = 0.0;

    if (load (params.eqIn) >= 0.5f)
    {
        const auto g = bandGains (s);
        BandGains gains {};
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

    if (h >= 1)
        result += designHighPass (highPassFrequency (h), rate).magnitudeDb (point);

    if (l >= 1 && lowPassIsUsable (l, rate))
        result += designLowPass (lowPassFrequency (l), rate).magnitudeDb (point);

    return (float) result;
}
} // namespace kalvex
