#pragma once

#include <juce_core/juce_core.h>

/** Moving files to the user's trash (the freedesktop trash on Linux). */
namespace velk::presets
{
/** Moves a file to the trash: on Linux into $XDG_DATA_HOME/Trash (or
    ~/.local/share/Trash), "files/" plus an "info/<name>.trashinfo" record, creating
    the folders when missing and choosing a free name when one is taken. Returns
    false (and leaves the file where it was) when that cannot be done. Any thread. */
bool moveToTrash (const juce::File& file);
} // namespace velk::presets
