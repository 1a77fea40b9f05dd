#pragma once

#include <juce_graphics/juce_graphics.h>

/** The interface fonts: seven embedded Barlow faces, made once per process.

    Face indices: 0 to 3 Barlow Condensed Regular, SemiBold, Bold and Black;
    4 to 6 Barlow Regular, SemiBold and Bold. Arrows, stars, triangles and the other
    symbols the interface draws, which Barlow lacks, come from an embedded DejaVu
    Sans subset through the same fonts.
*/
namespace velk::fonts
{
/** Number of interface faces. */
constexpr int numFaces = 7;

/** The font resource file name of a face index, or an empty text outside 0..6. */
const char* faceFileName (int faceIndex) noexcept;

/** The typeface of a face index (a new reference), creating all seven on the first
    call. Empty for an index outside 0..6. Any thread (creation runs once). */
juce::Typeface::Ptr typeface (int faceIndex);

/** A plain typeface made from the embedded font resource built from the named file
    (exact, case-sensitive match), or empty when there is none. Makes a new typeface
    on every call. Any thread. */
juce::Typeface::Ptr loadTypeface (const juce::String& fileName);

/** The interface font: `size` is the point height (the em size in pixels) and
    `tracking` the extra space after every glyph as a fraction of the size, so each
    glyph gains size * tracking pixels. An index outside 0..6 gives JUCE's default
    sans-serif face at about the same size. Message thread (cheap: no parsing). */
juce::Font font (int faceIndex, float size, float tracking);

/** The face the tool keys draw their glyphs with: DejaVu Sans symbols, any other
    character from Barlow Regular. */
juce::Typeface::Ptr symbolTypeface();

/** The symbol face at a pixel height (ascent + descent), as JUCE's Font height. */
juce::Font symbolFont (float height);
} // namespace velk::fonts
