/*
 * Splits text into runs of characters that share a face, and has that face measure or draw its run
 * at a scale that evens out the em sizes. The choice is made by sourceFor alone, and widths, glyph
 * positions and outlines all go through it, so they agree on which face supplies a character. Line
 * metrics come from the primary face only, so borrowed characters don't change the line height.
 */
#include "FallbackTypeface.h"

#include "SystemFaces.h"

namespace velk::fonts
{
FallbackTypeface::FallbackTypeface (const juce::String& typefaceName, const juce::String& typefaceStyle,
                                    juce::Typeface::Ptr primaryFace, FontFileInfo primaryFaceInfo,
                                    juce::Typeface::Ptr fallbackFace, FontFileInfo fallbackFaceInfo)
    : juce::Typeface (typefaceName, typefaceStyle),
      primary (std::move (primaryFace)),
      fallback (std::move (fallbackFace)),
      primaryInfo (std::move (primaryFaceInfo)),
      fallbackInfo (std::move (fallbackFaceInfo))
{
    // The primary face is required, since the metric methods call it unchecked; the fallback may
    // be null.
    jassert (primary != nullptr);
    // Faces report sizes relative to their own height, so the ratio brings both to one em size:
    // 0.8 for the primary and 0.64 for the fallback gives 1.25.
    fallbackScale = primaryInfo.emPerHeight() / fallbackInfo.emPerHeight();
}

bool FallbackTypeface::borrowsFromSystem (juce::juce_wchar c) const
{
    const auto source = sourceFor (c);
    return source.face != primary.get() && source.face != fallback.get();
}

FallbackTypeface::Source FallbackTypeface::sourceFor (juce::juce_wchar c) const
{
    if (primaryInfo.covers (c))
        return { primary.get(), 1.0f };

    if (fallback != nullptr && fallbackInfo.covers (c))
        return { fallback.get(), fallbackScale };

    // Source holds a plain pointer, so the system face must be kept alive elsewhere while the
    // source is in use.
    if (const auto system = systemFaceFor (c))
        return { system.typeface.get(), primaryInfo.emPerHeight() / system.emPerHeight };

    return { primary.get(), 1.0f }; // nobody has it: the primary face's missing-glyph look
}

float FallbackTypeface::getAscent() const { return primary->getAscent(); }
float FallbackTypeface::getDescent() const { return primary->getDescent(); }
float FallbackTypeface::getHeightToPointsFactor() const { return primaryInfo.emPerHeight(); }

template <typename RunFunction>
void FallbackTypeface::forEachRun (const juce::String& text, RunFunction&& run) const
{
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        const auto start = p;
        const auto source = sourceFor (*p);
        int length = 0;

        // The first character matches its own source, so a run is never empty and the outer loop
        // advances.
        while (! p.isEmpty() && sourceFor (*p).face == source.face)
        {
            p.getAndAdvance();
            ++length;
        }

        run (juce::String (start, p), source, length);
    }
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    float width = 0.0f;

    forEachRun (text, [&] (const juce::String& run, Source source, int)
    {
        width += source.face->getStringWidth (run) * source.scale;
    });

    return width;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    float x = 0.0f;
    // Offsets hold one entry more than glyphs: the start, then the end of each character.
    xOffsets.add (0.0f);

    forEachRun (text, [&] (const juce::String& run, Source source, int length)
    {
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;

        source.face->getGlyphPositions (run, runGlyphs, runOffsets);

        // Keep one glyph per character whatever the face reports, so the arrays line up.
        for (int i = 0; i < length; ++i)
        {
            glyphs.add (runGlyphs[i]);
            // Run offsets count from the run's start: with x = 10, offset 4 and scale 1.25 the
            // result is 15. The clamp repeats the last offset when the face reports too few.
            xOffsets.add (x + runOffsets[juce::jmin (i + 1, runOffsets.size() - 1)] * source.scale);
        }

        x = xOffsets.getLast();
    });
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    const auto source = sourceFor ((juce::juce_wchar) glyphNumber);

    if (source.face == primary.get())
        return primary->getOutlineForGlyph (glyphNumber, path);

    if (! source.face->getOutlineForGlyph (glyphNumber, path))
        return false;

    // Scaling about the origin leaves the baseline, y = 0, where it is.
    path.applyTransform (juce::AffineTransform::scale (source.scale));
    return true;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    if (sourceFor ((juce::juce_wchar) glyphNumber).face == primary.get())
        return primary->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

    // A borrowed glyph is rasterised from its scaled outline, because the source face's own table
    // would lack the scale. Blank glyphs give null.
    juce::Path path;

    if (! getOutlineForGlyph (glyphNumber, path) || path.isEmpty())
        return nullptr;

    return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0),
                                path, transform);
}
} // namespace velk::fonts
