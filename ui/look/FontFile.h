#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace velk::fonts
{
/** What the interface needs to know about a TrueType file beyond what JUCE 7
    exposes: its em size and line metrics (to turn a point height into JUCE's
    height) and which characters it has a glyph for (to borrow missing ones from
    the symbol face). */
struct FontFileInfo
{
    int unitsPerEm = 0;
    int ascender = 0;   ///< hhea ascender, font units (what FreeType and JUCE 7 use)
    int descender = 0;  ///< hhea descender, font units (negative below the baseline)
    std::vector<std::pair<juce::uint32, juce::uint32>> ranges; ///< covered code points, sorted [first, last]

    /** True when the character map gives the code point a glyph. */
    bool covers (juce::juce_wchar c) const noexcept;

    /** The em size as a fraction of JUCE 7's font height (ascender - descender). */
    float emPerHeight() const noexcept;
};

/** Reads the head, hhea and cmap tables of a TrueType/OpenType file in memory.
    Returns nothing when the data is not a font it can read (every read is bounds
    checked). Pure; any thread. */
std::optional<FontFileInfo> parseFontFile (const void* data, size_t size);
} // namespace velk::fonts
