#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vindral::ui
{
/** The system-information report for support, nine lines joined by line feeds: the
    title, "Host: ", "OS: ", "CPU: ", "Audio: ", "Layout: ", "Setup: preamp ...",
    "Settings: " and "Log: ", with the user's folders anonymised. Message thread. */
juce::String systemInfoText (const juce::AudioProcessor& processor);
} // namespace vindral::ui
