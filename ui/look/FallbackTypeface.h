#pragma once

#include "FontFile.h"

#include <juce_graphics/juce_graphics.h>

namespace velk::fonts
{
/** A typeface that draws every character from a primary face and borrows the
    characters the primary face lacks from a second one, and those both lack from a
    system face that has them (`systemFaceFor`: names in other scripts). JUCE 7 on
    Linux has no per-glyph fallback of its own, so a missing glyph would draw as a
    blank or a box.

    Borrowed glyphs are scaled to the primary face's em size and share its baseline.
    Glyph numbers are Unicode code points, as with JUCE's FreeType typefaces.
    Its point-height factor is the em size, so `juce::Font::withPointHeight` sets the
    em size in pixels. Thread-safe like the typefaces it wraps (JUCE locks their glyph
    loading); used on the message thread.
*/
class FallbackTypeface final : public juce::Typeface
{
public:
    /** The name and style are what fonts made from it report (and what JUCE's glyph
        cache tells typefaces apart by), so give each combination its own. */
    FallbackTypeface (const juce::String& name, const juce::String& style,
                      juce::Typeface::Ptr primary, FontFileInfo primaryInfo,
                      juce::Typeface::Ptr fallback, FontFileInfo fallbackInfo);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override;

    /** True when the character is drawn from a system face (neither face has it). */
    bool borrowsFromSystem (juce::juce_wchar c) const;

private:
    /** The face a character is drawn from, and the scale from its height units to the
        primary face's at the same em size. */
    struct Source
    {
        juce::Typeface* face = nullptr;
        float scale = 1.0f;
    };

    Source sourceFor (juce::juce_wchar c) const;

    template <typename RunFunction>
    void forEachRun (const juce::String& text, RunFunction&& run) const;

    juce::Typeface::Ptr primary, fallback;
    FontFileInfo primaryInfo, fallbackInfo;
    float fallbackScale = 1.0f; ///< fallback height units -> primary height units at equal em size

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FallbackTypeface)
};
} // namespace velk::fonts
