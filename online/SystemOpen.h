#pragma once

#include <juce_core/juce_core.h>

namespace velk::online
{
/** Opens a file, a folder or a link with the desktop's default application
    (xdg-open, given the target as one argument; no shell is involved, so nothing
    in the target is run as a command). False when it could not be started.
    Message thread. */
bool openWithSystem (const juce::String& target);
} // namespace velk::online
