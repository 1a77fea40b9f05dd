#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Small pieces shared by the main menu and the control menu. Message thread. */
namespace vindral::ui::menus
{
/** Sets the parameter to a normalised value inside one change gesture (begin, set
    with host notification, end), so the host and the undo history see one edit. */
inline void setInGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

/** Sets a choice parameter to a choice index inside one change gesture. */
inline void setChoiceInGesture (juce::RangedAudioParameter& parameter, int index)
{
    setInGesture (parameter, parameter.convertTo0to1 ((float) index));
}

/** A choice parameter's current index: its plain value taken to the nearest integer. */
inline int currentIndex (const juce::RangedAudioParameter& parameter)
{
    return juce::roundToInt (parameter.convertFrom0to1 (parameter.getValue()));
}

/** "ON" or "OFF". */
inline juce::String onOff (bool on)
{
    return on ? "ON" : "OFF";
}
} // namespace vindral::ui::menus
