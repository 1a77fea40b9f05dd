#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The one way the plug-in writes a parameter on the user's behalf: inside a change
    gesture (begin, set with host notification, end), so the host and the undo history
    see one edit. The shape follows juce::ParameterAttachment: a one-shot set for clicks,
    menus, preset loads and learned controllers, and a gesture object for drags.

    Message thread, like every user edit; listeners hear the gesture on the calling thread.
*/
namespace kalvex
{
/** Sets the parameter to a normalised value as one gesture: begin, set, end. The value
    is sent even when it equals the current one; callers that skip unchanged values
    compare first, by their own rule. */
void setAsGesture (juce::AudioProcessorParameter& parameter, float normalisedValue);

/** Sets the parameter to a plain value (for a choice, its index) as one gesture, the
    value converted to the normalised range by the parameter's own range. */
void setPlainAsGesture (juce::RangedAudioParameter& parameter, float plainValue);

/** One change gesture on one parameter at a time: begin() opens it, set() sends values
    inside it, end() closes it. Every begun gesture ends exactly once: by end(), by
    beginning another (the open one ends first, on the parameter it began on), or by the
    destructor when the object goes away mid-gesture. */
class ParameterGesture
{
public:
    /** No gesture open. */
    ParameterGesture() = default;

    /** Begins a gesture on the parameter at once: a scoped gesture for one edit. */
    explicit ParameterGesture (juce::AudioProcessorParameter& parameter);

    /** Ends the gesture still open, so the host never keeps one. */
    ~ParameterGesture();

    /** Begins a gesture on the parameter, ending an open one first. */
    void begin (juce::AudioProcessorParameter& parameter);

    /** Sends a normalised value (notifying the host) inside the open gesture; without
        one nothing is sent. */
    void set (float normalisedValue);

    /** Ends the open gesture; does nothing when none is open. */
    void end();

    /** Whether a gesture is open. */
    bool isActive() const noexcept { return parameter != nullptr; }

    /** The parameter of the open gesture, or nullptr. */
    juce::AudioProcessorParameter* getParameter() const noexcept { return parameter; }

private:
    juce::AudioProcessorParameter* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ParameterGesture)
};
} // namespace kalvex
