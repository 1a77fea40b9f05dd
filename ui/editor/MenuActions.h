#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Small pieces shared by the main menu and the control menu. Message thread. */
namespace vindral::ui::menus
{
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
