#pragma once

#include "core/params/ParameterLayout.h"
#include "support/BareProcessor.h"

/** A bare processor holding the plug-in's parameter tree, so preset values can be
    captured and applied without the DSP or the state platform. */
class ParameterHost final : public kalvex::test::BareProcessor
{
public:
    ParameterHost() : BareProcessor ("ParameterHost"), tree (*this, nullptr, "KALVEX", kalvex::createParameterLayout()) {}

    juce::AudioProcessorValueTreeState tree;

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *tree.getParameter (id); }

    float plain (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    void setPlain (const juce::String& id, float value)
    {
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
    }
};
