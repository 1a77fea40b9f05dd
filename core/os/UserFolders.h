#pragma once

#include <juce_core/juce_core.h>

/** The user's own folders, the way this platform names them.

    On Linux these follow the XDG base-directory rules; elsewhere they map to the
    system's application-data and documents folders. Any thread.
*/
namespace velk::os
{
/** Where per-user settings live: $XDG_CONFIG_HOME when it is an absolute path,
    otherwise ~/.config (the application-data folder elsewhere). */
juce::File userConfigFolder();

/** Where per-user data lives: $XDG_DATA_HOME when it is an absolute path,
    otherwise ~/.local/share (the application-data folder elsewhere). */
juce::File userDataFolder();

/** The user's documents folder. */
juce::File userDocumentsFolder();
} // namespace velk::os
