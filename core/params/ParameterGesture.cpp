/*
 * Brackets host-notifying writes between a begin and an end. Both free functions end up in a
 * scoped ParameterGesture, whose destructor sends the end. The stored pointer is the whole state
 * and is not owned, so the parameter must outlive the gesture.
 */
#include "ParameterGesture.h"

#include <utility>

namespace kalvex
{
void setAsGesture (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    ParameterGesture gesture (parameter);
    gesture.set (normalisedValue);
}

void setPlainAsGesture (juce::RangedAudioParameter& parameter, float plainValue)
{
    setAsGesture (parameter, parameter.convertTo0to1 (plainValue));
}

//==============================================================================
ParameterGesture::ParameterGesture (juce::AudioProcessorParameter& parameterToUse)
{
    begin (parameterToUse);
}

ParameterGesture::~ParameterGesture()
{
    end();
}

void ParameterGesture::begin (juce::AudioProcessorParameter& parameterToUse)
{
    // Beginning twice on one parameter therefore sends begin, end, begin.
    end();
    parameter = &parameterToUse;
    parameter->beginChangeGesture();
}

void ParameterGesture::set (float normalisedValue)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (normalisedValue);
}

void ParameterGesture::end()
{
    // Cleared before the call, so a listener that ends the gesture again finds none open.
    if (auto* open = std::exchange (parameter, nullptr))
        open->endChangeGesture();
}
} // namespace kalvex
