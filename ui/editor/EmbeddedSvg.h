#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vindral::ui
{
/** A drawable made from the embedded SVG resource that was built from the named
    file (exact, case-sensitive match); resources whose text is no XML are skipped.
    Null when none matches. Message thread. */
std::unique_ptr<juce::Drawable> loadEmbeddedSvg (const juce::String& fileName);
} // namespace vindral::ui
