#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's 45 parameters and the text conversions they use.

    Everything here is pure and thread-agnostic: the value-to-text functions may be
    called by the host on any thread.
*/
namespace kalvex
{
/** The complete parameter list, in host order (first "a50", last "os"). */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The label of band 0..6: "50", "130", "320", "800", "2k", "5k", "12.5k". */
juce::String bandLabel (int band);

/** Writes n with d decimals (the last d digits after a point); "-" for negative n,
    "+" for positive n when plusSign is set; zero is never signed. */
juce::String formatFixed (juce::int64 n, int decimals, bool plusSign);

/** The value with one decimal and an explicit sign (ties to even), then " " and the
    unit when the unit is not empty: 1.5 with "dB" gives "+1.5 dB". */
juce::String formatSigned (const juce::String& unit, float value);

/** The value as a whole number (ties to even), no sign for positives. */
juce::String formatWhole (float value);

/** The leading number of a text as String::getDoubleValue reads it; 0 when none. */
float number (const juce::String& text);

/** Wraps a one-argument formatter into the (value, maximum length) form JUCE takes;
    the length is ignored so texts are never shortened. */
std::function<juce::String (float, int)> text (std::function<juce::String (float)> format);

/** Float attributes with a signed one-decimal text and, when given, a unit label. */
juce::AudioParameterFloatAttributes signedOne (const juce::String& unit = {});

/** Float attributes for a percentage: whole number followed by " %", label "%". */
juce::AudioParameterFloatAttributes percentAttr();

/** The parameter factories: each makes the guarded kind of GuardedParameters.h,
    which refuses a value that is not a number, with version hint 1. */
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& id, const juce::String& name,
                                                               juce::NormalisableRange<float> range, float defaultValue,
                                                               juce::AudioParameterFloatAttributes attributes);
std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter (const juce::String& id, const juce::String& name,
                                                                 const juce::StringArray& choices, int defaultIndex,
                                                                 juce::AudioParameterChoiceAttributes attributes = {});
std::unique_ptr<juce::AudioParameterBool> makeBoolParameter (const juce::String& id, const juce::String& name,
                                                             bool defaultValue,
                                                             juce::AudioParameterBoolAttributes attributes = {});

/** Shape factors of the "Wide", "Normal" and "Tight" choices. */
inline constexpr double shapeFactors[3] { 0.65, 1.0, 1.6 };
} // namespace kalvex
