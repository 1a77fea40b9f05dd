/*
 * Draws the shared visual parts of the interface: soft and hard shadows, labels, glass panels,
 * symbols and the tool key, and works a sheen directly into an image's pixels. The shadow
 * functions shape and offset a path here and leave the blurring to drawShadowForPath, while the
 * tool key builds its face from the label and symbol functions. Changes to the clip are undone
 * before a function returns, but the label, symbol and panel functions leave their colour, and
 * where they set one their font, on the caller's context.
 */
#include "DrawingParts.h"

#include "Fonts.h"
#include "ShadowCache.h"
#include "Theme.h"

#include <cmath>
#include <vector>

namespace velk::parts
{
namespace
{
// Gives the nearest whole number, not the nearest even one: 3.0 stays 3, and only halves go to the
// even side, so 2.5 gives 2 and 3.5 gives 4.
int nearestEven (float value) noexcept
{
    return (int) std::nearbyint (value); // the default rounding mode: ties to even
}

// Clamped after scaling, so a fraction outside 0 to 1 cannot wrap round in the byte: 1.2 gives 306
// and ends as 255.
juce::uint8 toByte (float fraction) noexcept
{
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (fraction * 255.0f));
}
} // namespace

void dropShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float dx, float dy, float radius)
{
    auto moved = path;
    moved.applyTransform (juce::AffineTransform::translation (dx, dy));

    // Up to 0.5 the radius would round to 0, so the moved shape is filled with a hard edge;
    // anything larger blurs by at least 1.
    if (radius <= 0.5f)
    {
        if (! g.getClipBounds().isEmpty() && ! moved.isEmpty())
        {
            g.setColour (colour);
            g.fillPath (moved);
        }
        return;
    }

    drawShadowForPath (g, moved, colour, nearestEven (radius));
}

// Casts the shadow of a frame whose hole is the shape itself. Clipped to the shape, only what the
// offset and blur push inwards over its edge can be seen.
void innerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float dx, float dy, float radius)
{
    // Wide enough that the frame's outer edge, once moved and blurred, stays outside the shape: dx
    // 0, dy 2 and radius 4 give 0 + 8 + 2 + 4 = 14.
    const auto margin = std::abs (dx) + 2.0f * radius + std::abs (dy) + 4.0f;
    const auto bounds = shape.getBounds();

    juce::Path frame;
    frame.addRectangle (bounds.getX() - margin, bounds.getY() - margin,
                        juce::jmax (bounds.getWidth() + 2.0f * margin, 0.0f),
                        juce::jmax (bounds.getHeight() + 2.0f * margin, 0.0f));
    frame.addPath (shape);
    // Even-odd filling turns the shape into a hole whichever way its outline runs; with non-zero
    // winding it could be filled in.
    frame.setUsingNonZeroWinding (false);
    frame.applyTransform (juce::AffineTransform::translation (dx, dy));

    const juce::Graphics::ScopedSaveState saved (g);
    // The clip is the shape where it stands, not the moved frame.
    g.reduceClipRegion (shape);

    if (radius <= 0.5f)
    {
        g.setColour (colour);
        g.fillPath (frame);
    }
    else
    {
        // The frame reaches far beyond the shape; like DropShadow, limit its mask
        // to what the clip lets through.
        drawShadowForPath (g, frame, colour, nearestEven (radius), g.getClipBounds());
    }
}

// alignment says what x is: 0 the left end, 1 the centre, anything else the right end. For a text
// 40 wide at x = 100 the left ends are 100, 80 and 60. The 4 extra units of width give the text
// room without shifting it, as it is drawn from the left.
void drawLabel (juce::Graphics& g, const juce::String& text, float x, float y, float height,
                int alignment, const juce::Font& font, juce::Colour colour)
{
    const auto width = font.getStringWidthFloat (text);
    const auto left = alignment == 0 ? x : alignment == 1 ? x - width / 2.0f : x - width;

    g.setFont (font);
    g.setColour (colour);
    g.drawText (text, juce::Rectangle<float> (left, y, width + 4.0f, height), juce::Justification::centredLeft, false);
}

void drawEngravedCaps (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box,
                       juce::Justification justification, juce::Colour colour, float size)
{
    const auto upper = text.toUpperCase();
    g.setFont (velk::fonts::font (2, size, 0.12f));

    // A dark copy one unit higher makes the letters look cut in. It must be drawn first, and it
    // fades with the text, at 55 % of its alpha.
    g.setColour (juce::Colours::black.withAlpha (toByte (colour.getFloatAlpha() * 0.55f)));
    g.drawText (upper, box.translated (0.0f, -1.0f), justification, true);

    g.setColour (colour);
    g.drawText (upper, box, justification, true);
}

void drawGlassPanel (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    using namespace velk::theme;

    {
        juce::Path clip;
        clip.addRoundedRectangle (x + 1.0f, y + 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 6.0f);

        // Fill, scan lines, sheen and top highlight stay within the rounded inside. The two
        // outlines follow after this scope, as the clip would cut into the outer one.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (clip);

        g.setGradientFill (juce::ColourGradient (slateTint.withAlpha ((juce::uint8) 217), 0.0f, y,
                                                 nightTint.withAlpha ((juce::uint8) 230), 0.0f, y + h, false));
        g.fillRect (area);

        g.setColour (mist.withAlpha ((juce::uint8) 6));
        for (auto r = y + 1.0f; r < y + h; r += 2.0f)
            g.fillRect (x, r, w, 1.0f);

        // Falls off diagonally from the top left corner. Both distances depend on the width alone:
        // a panel 100 wide has its sheen end 40 to the right and 28 down.
        juce::ColourGradient sheen (mist.withAlpha ((juce::uint8) 20), x, y,
                                    mist.withAlpha ((juce::uint8) 0), x + 0.4f * w, y + 0.4f * w * 0.7f, false);
        sheen.addColour (0.55, mist.withAlpha ((juce::uint8) 5));
        g.setGradientFill (sheen);
        g.fillRect (area);

        g.setColour (mist.withAlpha ((juce::uint8) 84));
        g.fillRect (x + 4.0f, y + 1.0f, w - 8.0f, 1.0f);
    }

    // Offsets of a half put a 1 wide stroke on whole pixels at scale 1; the second outline lies
    // directly inside the first.
    g.setColour (abyssTint);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 6.5f, 1.0f);

    g.setColour (mist.withAlpha ((juce::uint8) 33));
    g.drawRoundedRectangle (x + 1.5f, y + 1.5f, juce::jmax (w - 3.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f), 5.5f, 1.0f);
}

// Without a glyph an empty text is drawn, so nothing appears.
void drawSymbol (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour,
                 const std::optional<juce::String>& glyph, float height)
{
    g.setColour (colour);
    g.setFont (velk::fonts::symbolFont (height));
    g.drawText (glyph.value_or (juce::String()), box, juce::Justification::centred, false);
}

// A soft step from 0 to 1 that passes 0.5 at x = 0. k sets its width and must not be 0; at x = k
// the result is about 0.73.
float sigmoid (float x, float k) noexcept
{
    return 1.0f / (1.0f + std::exp (-x / k));
}

// Changes the image in place, in its top rows only; a negative count means the full height, and
// one too large is cut to it.
void applySheen (juce::Image& image, int rows)
{
    const auto width = image.getWidth(), height = image.getHeight();
    const auto n = rows < 0 ? height : juce::jmin (rows, height);

    if (width <= 0 || n <= 0)
        return;

    const auto format = image.getFormat();

    // Single-channel images hold only alpha, which the sheen never changes.
    if (format != juce::Image::RGB && format != juce::Image::ARGB)
        return;

    // Both terms depend only on the column, so they are worked out once and reused for each row.
    std::vector<float> streak ((size_t) width), ramp ((size_t) width);

    for (int i = 0; i < width; ++i)
    {
        const auto c = ((float) i + 0.5f) / (float) width;
        const auto s = [] (float v) { return sigmoid (v, 0.012f); };
        const auto t = juce::jlimit (0.0f, 1.0f, (c - 0.3f) / 0.7f);

        // A rising step times a falling one makes a soft-edged band: one from 66 % to 80 % of the
        // width, a stronger one from 83.5 % to 98.5 %.
        streak[(size_t) i] = 0.2f * s (c - 0.66f) * s (0.8f - c) + 0.26f * s (0.985f - c) * s (c - 0.835f);
        // Runs from about -0.06 at the left edge to about 0.08 at the right. The limit on t keeps
        // pow from getting a negative base, which would give NaN.
        ramp[(size_t) i] = 0.08f * std::pow (t, 1.5f) - 0.06f * (1.0f - c);
    }

    const juce::Image::BitmapData pixels (image, 0, 0, width, n, juce::Image::BitmapData::readWrite);

    for (int j = 0; j < n; ++j)
    {
        // Fades the streaks from nearly full strength in the top row to about three quarters in
        // the last one; the ramp is not weighted.
        const auto weight = 0.75f + 0.25f * (1.0f - ((float) j + 0.5f) / (float) n);

        for (int i = 0; i < width; ++i)
        {
            const auto m = 0.42f * (weight * streak[(size_t) i] + ramp[(size_t) i]);

            // So small an amount moves a channel by less than 0.03 of a byte step, which rounding
            // would drop anyway.
            if (std::abs (m) < 0.0001f)
                continue;

            const auto colour = pixels.getPixelColour (i, j);

            if (colour.getAlpha() == 0)
                continue;

            auto r = colour.getFloatRed(), gr = colour.getFloatGreen(), b = colour.getFloatBlue();

            // Lightens by a screen blend that cannot exceed 1. Green and blue get slightly less
            // than red, which warms the light: with m = 0.1, a grey of 0.5 becomes 0.55 in red but
            // 0.547 in blue.
            if (m > 0.0f)
            {
                r = 1.0f - (1.0f - r) * (1.0f - m);
                gr = 1.0f - (1.0f - 0.98f * m) * (1.0f - gr);
                b = 1.0f - (1.0f - 0.94f * m) * (1.0f - b);
            }
            else
            {
                // m is negative here, so this darkens all three channels equally.
                r *= 1.0f + m;
                gr *= 1.0f + m;
                b *= 1.0f + m;
            }

            pixels.setPixelColour (i, j, juce::Colour (toByte (r), toByte (gr), toByte (b), colour.getAlpha()));
        }
    }
}

//==============================================================================
ToolKey::ToolKey (const juce::String& label, bool toggle)
    : juce::Button (label), toggleStyle (toggle)
{
    setButtonText (label);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ToolKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace velk::theme;
    const auto w = (float) getWidth(), h = (float) getHeight();
    // A key without toggle style never shows the filled face, whatever its toggle state.
    const bool filled = toggleStyle && getToggleState();

    if (filled)
    {
        g.setColour (creamTint);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    }
    else if (highlighted && isEnabled())
    {
        g.setColour (steelTint);
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 3.0f, 1.0f);
    }

    auto ink = filled ? abyssTint : fogTint;

    // A disabled key keeps its colours but only 35 % of the ink's alpha: 255 becomes 89.
    if (! isEnabled())
        ink = ink.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) ink.getAlpha() * 0.35f)));

    // While an enabled key is held down, its symbol or text moves one unit lower; the face stays
    // in place.
    const auto offset = down && isEnabled() ? 1.0f : 0.0f;

    if (symbol.has_value())
        drawSymbol (g, { 0.0f, offset, w, h }, ink, symbol, symbolHeight);
    else
        drawLabel (g, getButtonText(), w / 2.0f, offset, h, 1, velk::fonts::font (1, 11.0f, 0.08f), ink);
}
} // namespace velk::parts
