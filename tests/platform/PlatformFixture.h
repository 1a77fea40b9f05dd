#pragma once

// A processor built in-process, prepared at 48 kHz, and small helpers to move its
// parameters the way an editor, a host and an audio thread do.

#include "core/KalvexProcessor.h"
#include "support/ParameterMoves.h"

#include <gtest/gtest.h>

namespace kalvex::test
{
/** Counts the host notifications that a program changed. */
struct HostDisplayCounter final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.programChanged)
            ++programChanges;
    }

    int programChanges = 0;
};

class PlatformFixture : public ::testing::Test
{
protected:
    /** The processor measures time on the clock (the steady one unless a test brings
        its own, which must be constructed before the fixture). */
    explicit PlatformFixture (const vindral::Clock& clock = vindral::steadyClock()) : processor (clock)
    {
        processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        processor.addListener (&hostDisplay);
    }

    ~PlatformFixture() override { processor.removeListener (&hostDisplay); }

    juce::RangedAudioParameter& param (const juce::String& id) { return parameterIn (processor.getParameterTree(), id); }

    /** The parameter's current plain (snapped) value. */
    float plain (const juce::String& id) { return plainValueOf (param (id)); }

    /** A knob turn from the editor: one gesture. */
    void turn (const juce::String& id, float plainValue) { setInOneGesture (param (id), plainValue); }

    /** Host automation: a value without a gesture. */
    void automate (const juce::String& id, float plainValue) { setWithoutGesture (param (id), plainValue); }

    /** One block of a steady signal through processBlock, as the host's audio thread
        would render it in real time. */
    void renderBlock (int numSamples = blockSize)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, numSamples);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        lastBlock = buffer;
    }

    /** Runs one tick of the platform's timer now. */
    void tick() { static_cast<juce::Timer&> (platform).timerCallback(); }

    void pump (int milliseconds = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    juce::UndoManager& undoManager() { return processor.getUndoManager(); }

    static constexpr int blockSize = 512;

    KalvexProcessor processor;
    vindral::Platform& platform = processor.getPlatform();
    HostDisplayCounter hostDisplay;
    juce::AudioBuffer<float> lastBlock;
};
} // namespace kalvex::test
