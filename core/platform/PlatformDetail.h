#pragma once

// Shared by the platform's source files only.

#include "Platform.h"
#include "core/presets/Presets.h"

#include <cmath>
#include <mutex>

namespace vindral
{
/** What a restore handed to the message thread holds on to: the platform, until its
    destructor clears the pointer. The mutex is held while the restore runs, so the
    platform cannot go away under it. */
struct Platform::Lifeline
{
    std::mutex mutex;
    Platform* platform = nullptr;
};

namespace detail
{
inline const juce::String presetTransactionPrefix { "Preset: " };
inline const juce::String slotTransactionPrefix { "A/B: " };

inline constexpr int idleTimerMs = 33;
inline constexpr int armedTimerMs = 2;

/** A transaction that holds more actions than this is closed by the next timer tick
    when no gesture is open and no switch waits. */
inline constexpr int maxActionsPerTransaction = 255;

/** How long a host thread waits for its restore to run on the message thread. */
inline constexpr int restoreWaitMs = 2000;

/** How long a host thread waits for the message thread's lock to switch a program. */
inline constexpr int messageLockWaitMs = 2000;

inline const juce::Identifier paramType { "PARAM" };
inline const juce::Identifier midiType { "MIDI" };
inline const juce::Identifier idProperty { "id" };
inline const juce::Identifier valueProperty { "value" };
inline const juce::Identifier stateVersionProperty { "stateVersion" };
inline const juce::Identifier presetNameProperty { "presetName" };
inline const juce::Identifier presetBankProperty { "presetBank" };
inline const juce::Identifier uiSizeProperty { "uiSize" };

/** The values a preset file holds, without the parameters presets never set. */
inline juce::NamedValueSet storedValues (const juce::NamedValueSet& values)
{
    juce::NamedValueSet result;

    for (const auto& v : values)
        if (! velk::presets::isExcluded (v.name.toString()))
            result.set (v.name, v.value);

    return result;
}
} // namespace detail
} // namespace vindral
