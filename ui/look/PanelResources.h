#pragma once

#include <juce_core/juce_core.h>

namespace vindral::ui
{
/** The bytes of the embedded panel resource (bitmaps, layout file, logos) that was
    built from the named file: an exact, case-sensitive match of the whole name.
    Returns null and sets outSize to 0 when there is none. Any thread. */
const char* findResourceByFileName (const juce::String& fileName, int& outSize);
} // namespace vindral::ui
