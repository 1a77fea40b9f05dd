#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/platform/Platform.h"

#include <array>
#include <atomic>
#include <memory>

namespace kalvex
{
class BlockEngine;
}

/** The plug-in: one per instance, created by the host wrapper.

    It declares the buses, owns the parameter tree, the undo manager, the DSP
    engine and the state platform, and routes each host call to the part that
    does the work. processBlock and processBlockBypassed run on the audio thread
    and never allocate or lock; everything else is called by the host outside the
    audio callback.
*/
class KalvexProcessor final : public juce::AudioProcessor
{
public:
    /** The clock is what the state platform measures time with (the steady clock in
        the product); it must outlive the processor. */
    explicit KalvexProcessor (const vindral::Clock& clock = vindral::steadyClock());
    ~KalvexProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    /** Defined by the plug-in entry (plugin/PluginEntry.cpp), which knows the editor. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** The response the curve display draws for band set 0 (A) or 1 (B) at hz, in dB.
        Message thread; uses its own filter designs, never the audio thread's. */
    float getMagnitudeDb (int bandSet, double hz);

    /** The seven band gains in dB of set 0 (A) or 1 (B) as the engine uses them:
        "step" rounds to whole dB, "range" "4 dB" halves. Any thread. */
    std::array<float, 7> bandGains (int bandSet) const noexcept;

    /** The DSP engine (read only; diagnostics and tests). */
    const kalvex::BlockEngine& dspEngine() const noexcept { return *engine; }

    /** Turns "delta" off inside one change gesture when it is on. Message thread. */
    void switchDeltaOff();

    /** Mono in, stereo out: copies channel 0 into channel 1; otherwise clears the
        channels from the input count up to the output count. Audio thread. */
    void matchOutputChannels (juce::AudioBuffer<float>& buffer) const noexcept;

    /** The sample rates prepareToPlay accepts: finite, 1 kHz to 10 MHz. After any
        other rate, processBlock outputs silence until a prepare with a usable one. */
    static constexpr double minimumSampleRate = 1000.0;
    static constexpr double maximumSampleRate = 10.0e6;
    static bool isUsableSampleRate (double sampleRate) noexcept;

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return tree; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    vindral::Platform& getPlatform() noexcept { return *platform; }

private:
    /** Processes one host block in place (audio thread). */
    void renderBlock (juce::AudioBuffer<float>& buffer) noexcept;

    int mainInputChannels() const noexcept;
    int mainOutputChannels() const noexcept;

    juce::UndoManager undoManager { 0, 100 };
    juce::AudioProcessorValueTreeState tree;

    std::unique_ptr<vindral::Platform> platform;
    std::unique_ptr<kalvex::BlockEngine> engine;

    juce::AudioParameterBool* bypassParameter = nullptr;

    /** Set by a prepare with an unusable sample rate; the audio thread then outputs silence. */
    std::atomic<bool> silenced { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KalvexProcessor)
};
