#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vindral::ui
{
/** A drawable made from the embedded SVG logo that was built from the named file
    (exact, case-sensitive match), or null when no embedded resource carries that
    name. A resource that is not XML is passed over and the search goes on.
    Message thread (it builds components). */
std::unique_ptr<juce::Drawable> loadEmbeddedSvg (const juce::String& fileName);
} // namespace vindral::ui
