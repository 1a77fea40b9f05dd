#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The three parameter kinds of the plug-in: JUCE's float, choice and switch
    parameters that refuse a value that is not a number.

    Every change of a parameter, whoever makes it (the host's automation, a restored
    state, a preset, the value editor, MIDI), ends in setValue; a request that is NaN
    or infinite is ignored there, so the parameter keeps its value. Everything else
    behaves exactly as JUCE's own classes do. setValue runs on whatever thread the
    caller uses, as in JUCE.
*/
namespace kalvex
{
class FloatParameter final : public juce::AudioParameterFloat
{
public:
    using juce::AudioParameterFloat::AudioParameterFloat;

private:
    void setValue (float newValue) override;
};

class ChoiceParameter final : public juce::AudioParameterChoice
{
public:
    using juce::AudioParameterChoice::AudioParameterChoice;

private:
    void setValue (float newValue) override;
};

class BoolParameter final : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

private:
    void setValue (float newValue) override;
};
} // namespace kalvex
