#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Small drawing routines that give the interface its finish, and the top bar's
    flat tool key. They keep no state; message thread (painting). */
namespace velk::parts
{
/** A soft shadow cast by the path moved by (dx, dy); a radius of 0.5 or less fills
    the moved path instead of blurring it. */
void dropShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy, float radius);

/** A soft shadow inside the shape, on the side away from the offset (sunken fields).
    Nothing outside the shape is touched. */
void innerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float dx, float dy, float radius);

/** One line of text placed at x: alignment 0 starts it at x, 1 centres it on x, any
    other value ends it at x; vertically centred in (y, height). No ellipsis. */
void drawLabel (juce::Graphics& g, const juce::String& text, float x, float y, float height,
                int alignment, const juce::Font& font, juce::Colour colour);

/** Upper-case text in Barlow Condensed Bold at `size` (tracking 0.12) with a dark
    edge one pixel above it; ellipsis when it does not fit. */
void drawEngravedCaps (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                       juce::Justification justification, juce::Colour colour, float size);

/** The smoked-glass slab behind popup menus, filling the area. */
void drawGlassPanel (juce::Graphics& g, juce::Rectangle<float> area);

/** A glyph ("‹", "⟲", "☰"...) centred in the box in the symbol face at a pixel height. */
void drawSymbol (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour,
                 const std::optional<juce::String>& glyph, float height);

/** 1 / (1 + exp(-x / k)). */
float sigmoid (float x, float k) noexcept;

/** Writes a warm light streak into the first `rows` rows of the image (all rows when
    rows < 0). Alpha never changes; single-channel images stay as they are. */
void applySheen (juce::Image& image, int rows);

/** The small flat button of the top bar: a short label, or a symbol glyph when
    `symbol` is set. A toggle-style key that is toggled on is drawn filled. */
class ToolKey : public juce::Button
{
public:
    /** The text is the button's name and label. Pointing-hand cursor, no symbol. */
    ToolKey (const juce::String& text, bool toggleStyle);

    std::optional<juce::String> symbol; ///< glyph drawn instead of the text
    float symbolHeight = 15.0f;         ///< pixel height of the glyph font
    bool toggleStyle = false;           ///< a toggled key is drawn filled

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolKey)
};
} // namespace velk::parts
