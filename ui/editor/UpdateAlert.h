#pragma once

#include "online/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velk
{
/** Shows the notice that a newer version exists, as an asynchronous modal alert
    over `parent` drawn with `lookAndFeel` (null: JUCE's default look): the title
    "Update available", the notice text with the release notes, a "DOWNLOAD" button
    (Return) only when the update has an https download link, and "LATER" (Escape).

    "DOWNLOAD" opens the link that the information held when the notice was built,
    through velk::launch (xdg-open with the link as one argument); any other answer
    opens nothing. Returns the window, which JUCE deletes when it is dismissed.
    Message thread only. */
juce::AlertWindow* showUpdateAlert (juce::Component* parent, juce::LookAndFeel* lookAndFeel,
                                    const online::UpdateInfo& info);
} // namespace velk
