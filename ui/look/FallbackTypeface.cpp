#include "FallbackTypeface.h"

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
    jassert (primary != nullptr);
    fallbackScale = primaryInfo.emPerHeight() / fallbackInfo.emPerHeight();
}

bool FallbackTypeface::borrows (juce::juce_wchar c) const noexcept
{
    return fallback != nullptr && ! primaryInfo.covers (c) && fallbackInfo.covers (c);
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
        const bool borrowed = borrows (*p);
        int length = 0;

        while (! p.isEmpty() && borrows (*p) == borrowed)
        {
            p.getAndAdvance();
            ++length;
        }

        run (juce::String (start, p), borrowed, length);
    }
}

float FallbackTypeface::getStringWidth (const juce::String& text)
{
    float width = 0.0f;

    forEachRun (text, [&] (const juce::String& run, bool borrowed, int)
    {
        width += borrowed ? fallback->getStringWidth (run) * fallbackScale
                          : primary->getStringWidth (run);
    });

    return width;
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    float x = 0.0f;
    xOffsets.add (0.0f);

    forEachRun (text, [&] (const juce::String& run, bool borrowed, int length)
    {
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        auto& face = borrowed ? *fallback : *primary;
        const auto scale = borrowed ? fallbackScale : 1.0f;

        face.getGlyphPositions (run, runGlyphs, runOffsets);

        // Keep one glyph per character whatever the face reports, so the arrays line up.
        for (int i = 0; i < length; ++i)
        {
            glyphs.add (runGlyphs[i]);
            xOffsets.add (x + runOffsets[juce::jmin (i + 1, runOffsets.size() - 1)] * scale);
        }

        x = xOffsets.getLast();
    });
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if (! borrows ((juce::juce_wchar) glyphNumber))
        return primary->getOutlineForGlyph (glyphNumber, path);

    if (! fallback->getOutlineForGlyph (glyphNumber, path))
        return false;

    path.applyTransform (juce::AffineTransform::scale (fallbackScale));
    return true;
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    if (! borrows ((juce::juce_wchar) glyphNumber))
        return primary->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

    juce::Path path;

    if (! getOutlineForGlyph (glyphNumber, path) || path.isEmpty())
        return nullptr;

    return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0),
                                path, transform);
}
} // namespace velk::fonts
