#pragma once

#include "core/params/ParameterLayout.h"
#include "support/BareProcessor.h"
#include "support/ParameterMoves.h"

/** A bare processor holding the plug-in's parameter tree, so preset values can be
    captured and applied without the DSP or the state platform. */
class ParameterHost final : public kalvex::test::BareProcessor
{
public:
    ParameterHost() : BareProcessor ("ParameterHost"), tree (*this, nullptr, "KALVEX", kalvex::createParameterLayout()) {}

    juce::AudioProcessorValueTreeState tree;

    juce::RangedAudioParameter& parameter (const juce::String& id) { return kalvex::test::parameterIn (tree, id); }

    float plain (const juce::String& id) { return kalvex::test::plainValueOf (parameter (id)); }

    void setPlain (const juce::String& id, float value) { kalvex::test::setWithoutGesture (parameter (id), value); }
};
