#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class KalvexProcessor;

namespace vindral
{
/** The processor's state platform: preset identity, A/B slots, deferred switching,
    host programs, MIDI learn and the state blob.

    Message-thread object unless an operation says otherwise.
*/
class Platform
{
public:
    Platform (KalvexProcessor& processor, juce::AudioProcessorValueTreeState& tree, juce::UndoManager& undo);
    ~Platform();

    /** The declick gate the audio thread runs after the DSP of every processed block. */
    struct Declick
    {
        /** Audio thread. */
        void process (float* const* channels, int numChannels, int numSamples, double sampleRate,
                      double holdMs) noexcept;
    };

    Declick gate;

    /** Audio thread, at the start of every block (hostBypassed from the bypassed path). */
    void processMidi (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool hostBypassed) noexcept;

    /** Host state; any thread the host uses. */
    void getState (juce::MemoryBlock& destination);
    void setState (const void* data, int sizeInBytes);

    /** Host programs. */
    int numPrograms() const;
    int currentProgram() const;
    juce::String programName (int index) const;
    void setCurrentProgram (int index);

private:
    KalvexProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    juce::UndoManager& undoManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Platform)
};
} // namespace vindral
