#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

namespace vindral
{
/** MIDI learn: bindings of controllers 0..119 to the processor's parameters.

    The audio thread scans every MIDI block (`processMidi`): the first Control Change
    that arrives while a parameter is being learned binds its controller to that
    parameter, and the latest value of every bound controller waits, as a normalised
    value, until the message thread sets it (`applyPending`). A parameter has at most
    one controller and a controller at most one parameter. Parameters are addressed
    by their index in the processor's parameter list.

    Every element crosses threads as its own atomic; nothing here locks. The change
    messages (binding or learn-state changes) are sent on the message thread.
*/
class MidiLearn : public juce::ChangeBroadcaster
{
public:
    /** One binding as the editor shows it. */
    struct Mapping
    {
        int cc = -1;
        juce::String parameterId;
    };

    /** Controllers 120..127 are the channel-mode messages and are never bound. */
    static constexpr int numLearnableControllers = 120;
    static constexpr int numControllers = 128;

    /** Message thread. Everything unbound, no parameter being learned. */
    explicit MidiLearn (juce::AudioProcessor& processor);

    //==============================================================================
    /** Any thread: the identifier of the parameter at that index; empty for an index
        outside the list or a parameter without an identifier. */
    juce::String parameterIdAt (int index) const;

    /** Any thread: the index of the first parameter with that identifier
        (case-sensitive), or -1. */
    int indexOfParameter (const juce::String& parameterId) const;

    /** Message thread: every binding, in controller order. */
    std::vector<Mapping> mappings() const;

    /** Message thread: the lowest controller bound to the parameter, or -1. */
    int ccFor (const juce::String& parameterId) const;

    /** Message thread: the parameter being learned, or an empty text. */
    juce::String learningParameterId() const;

    /** Any thread: whether a parameter is waiting for a controller. */
    bool isLearning() const noexcept { return learnTarget.load() >= 0; }

    //==============================================================================
    /** Message thread: the next usable controller message binds its controller to this
        parameter. An identifier that names no parameter does nothing. */
    void startLearn (const juce::String& parameterId);

    /** Message thread: stops waiting for a controller (change message only when a
        learn was pending). */
    void cancelLearn();

    /** Message thread: unbinds the lowest controller bound to the parameter. */
    void forget (const juce::String& parameterId);

    /** Message thread: unbinds every controller and stops a pending learn. */
    void clearAll();

    //==============================================================================
    /** Message thread: replaces every binding by those of a "MIDI" state child; an
        invalid tree clears them all. Children with a controller outside 0..119 or a
        parameter this processor does not have are skipped. */
    void loadState (const juce::ValueTree& state);

    /** Any thread: the "MIDI" state child, one "CC" child {"cc", "param"} per binding in
        controller order (written also when there is none). */
    juce::ValueTree saveState() const;

    //==============================================================================
    /** Audio thread: scans a block for Control Change messages (any channel,
        controllers 0..119). Takes no lock and allocates nothing. */
    void processMidi (const juce::MidiBuffer& midi) noexcept;

    /** Message thread: sets every bound parameter whose controller sent a value since
        the last call, each inside its own change gesture and only when the value
        differs. Sends a change message when a learn completed. Returns how many
        parameters it set. */
    int applyPending();

private:
    void unbindParameter (int index) noexcept;

    juce::AudioProcessor& processor;

    std::array<std::atomic<int>, numControllers> bindings;
    std::array<std::atomic<float>, numControllers> pendingValues;
    std::array<std::atomic<bool>, numControllers> pendingFlags;
    std::atomic<int> learnTarget { -1 };
    std::atomic<bool> mapChanged { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearn)
};
} // namespace vindral
