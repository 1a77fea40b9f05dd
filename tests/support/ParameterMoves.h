#pragma once

// Parameters looked up by id and moved by their plain values, the way an editor
// and a host move them. Message thread, unless a test says otherwise.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace kalvex::test
{
/** The parameter with that id; a test failure when the tree has none. */
inline juce::RangedAudioParameter& parameterIn (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* p = tree.getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}

/** The parameter's current plain (snapped) value: dB, choice index, 0/1. */
inline float plainValueOf (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}

/** A plain value set without a gesture, as host automation sets it. */
inline void setWithoutGesture (juce::RangedAudioParameter& p, float plainValue)
{
    p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
}

/** A plain value set inside one change gesture, as a knob turn sets it. */
inline void setInOneGesture (juce::RangedAudioParameter& p, float plainValue)
{
    p.beginChangeGesture();
    setWithoutGesture (p, plainValue);
    p.endChangeGesture();
}
} // namespace kalvex::test
