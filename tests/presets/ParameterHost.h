#pragma once

#include "core/params/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A bare processor holding the plug-in's parameter tree, so preset values can be
    captured and applied without the DSP or the state platform. */
class ParameterHost final : public juce::AudioProcessor
{
public:
    ParameterHost() : tree (*this, nullptr, "KALVEX", kalvex::createParameterLayout()) {}

    juce::AudioProcessorValueTreeState tree;

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *tree.getParameter (id); }

    float plain (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    void setPlain (const juce::String& id, float value)
    {
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
    }

    const juce::String getName() const override { return "ParameterHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
