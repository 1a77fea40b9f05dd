#pragma once

#include <juce_graphics/juce_graphics.h>

/** System faces for the characters the embedded faces have no glyph for (preset
    names in other scripts: "低音", "Бас", "ベース" ...), found through fontconfig.

    Only the interface fonts' fallback chain asks (FallbackTypeface): text keeps its
    embedded faces wherever they have the glyph, and only the missing characters come
    from a system face, scaled to the same em size on the same baseline.
*/
namespace velk::fonts
{
/** A system typeface and its em size as a fraction of JUCE's font height (the unit
    its glyph outlines come in). */
struct SystemFace
{
    juce::Typeface::Ptr typeface;
    float emPerHeight = 0.0f;

    explicit operator bool() const noexcept { return typeface != nullptr && emPerHeight > 0.0f; }
};

/** The system face that draws the character, or an empty one when the system has
    none (or the character is a control character). The best face fontconfig
    offers for the character is looked up once per character and each face loaded
    once per process. Any thread (one lock around the lookups). */
SystemFace systemFaceFor (juce::juce_wchar c);
} // namespace velk::fonts
