#pragma once

#include "core/KalvexProcessor.h"
#include "core/dsp/BlockEngine.h"
#include "support/HostedPlugin.h"

#include <gtest/gtest.h>

namespace kalvex::test
{
/** An in-process processor with a way to set plain parameter values and to run audio
    through processBlock in host blocks of a chosen size. */
struct EngineRig
{
    KalvexProcessor processor;

    /** Sets a parameter by its plain value (a choice by its index). */
    void set (const juce::String& id, float plain)
    {
        auto* p = processor.getParameterTree().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    /** Applies a bus layout (mono/stereo in, mono/stereo out). */
    bool layout (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return processor.setBusesLayout (l);
    }

    void prepare (double sampleRate = 48000.0, int blockSize = 512)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Processes the buffer in host blocks of blockSize samples (the last may be shorter). */
    void run (juce::AudioBuffer<float>& buffer, int blockSize, int start = 0, int count = -1)
    {
        juce::MidiBuffer midi;
        const auto end = count < 0 ? buffer.getNumSamples() : start + count;

        for (int pos = start; pos < end; pos += blockSize)
        {
            const auto n = juce::jmin (blockSize, end - pos);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), pos, n);
            processor.processBlock (view, midi);
        }
    }

    const BlockEngine& engine() const { return processor.dspEngine(); }
};

/** Deterministic white noise at the amplitude in every channel (each its own sequence). */
inline juce::AudioBuffer<float> noise (int channels, int samples, float amplitude = 0.5f, juce::int64 seed = 1)
{
    juce::AudioBuffer<float> b (channels, samples);
    juce::Random random (seed);

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return b;
}

/** True when both buffers hold exactly the same samples. */
inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

/** The steady-state gain in dB of a sine at hz through the rig, measured on channel ch
    over the last `measure` samples after `settle` samples. */
inline double sineGainDb (EngineRig& rig, double hz, double sampleRate, int channels = 2, int ch = 0,
                          float amplitude = 0.01f, int blockSize = 512)
{
    const auto settle = (int) (0.4 * sampleRate);
    const auto measure = (int) (0.2 * sampleRate);
    juce::AudioBuffer<float> b (channels, settle + measure);
    fillSine (b, hz, sampleRate, amplitude);
    rig.run (b, blockSize);
    const auto out = sineAmplitude (b.getReadPointer (ch, settle), measure, hz, sampleRate);
    return 20.0 * std::log10 (out / amplitude);
}
} // namespace kalvex::test
