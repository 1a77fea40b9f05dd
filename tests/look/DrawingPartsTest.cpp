/*
 * Paints shadows, labels, engraved capitals, glass panels and tool keys into small images and
 * checks the pixels that come out. A typical test passes a drawing lambda to render, then measures
 * the image through inkBounds, inkCount or single pixels picked where one effect shows without the
 * others. The sheen is applied straight to images filled with a known colour instead. Tool keys
 * are painted through PaintableKey and paint, which hand over the hover and press flags directly,
 * so no window or mouse is involved. The tests share no state, and the expected coordinates follow
 * from the sizes and offsets written beside them.
 */
#include "Ink.h"

#include "ui/look/DrawingParts.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"

#include <gtest/gtest.h>

namespace
{
using kalvex::test::inkBounds;
using kalvex::test::inkCount;
using kalvex::test::render;

juce::Path rectangle (float x, float y, float w, float h)
{
    juce::Path p;
    p.addRectangle (x, y, w, h);
    return p;
}

TEST (DrawingParts, HardShadowsAreFillsAtTheOffset)
{
    const auto drop = render (40, 40, [] (juce::Graphics& g)
    {
        // A blur of 0.5 still counts as hard. The square at 10, 10 moved by 3, 4 must give ink at
        // 13, 14 with its size unchanged and full alpha, which also shows that only the shadow is
        // drawn and not the shape itself.
        velk::parts::dropShadow (g, rectangle (10, 10, 10, 10), juce::Colours::black, 3, 4, 0.5f);
    });
    EXPECT_EQ (inkBounds (drop, 0), juce::Rectangle<int> (13, 14, 10, 10));
    EXPECT_EQ (drop.getPixelAt (15, 16).getAlpha(), 255);

    const auto soft = render (40, 40, [] (juce::Graphics& g)
    {
        velk::parts::dropShadow (g, rectangle (10, 10, 10, 10), juce::Colours::black, 3, 4, 4.0f);
    });
    // The square is 10 wide, so a width above 12 can't come from the offset, which moves the ink
    // without widening it.
    EXPECT_GT (inkBounds (soft, 0).getWidth(), 12) << "a blur spreads past the shape";
}

TEST (DrawingParts, InnerShadowStaysInsideTheShape)
{
    // hard, offset down by 2: exactly the two rows along the inside of the top edge
    const auto hard = render (40, 40, [] (juce::Graphics& g)
    {
        velk::parts::innerShadow (g, rectangle (10, 10, 20, 20), juce::Colours::black, 0, 2, 0.0f);
    });
    // The square covers rows 10 to 29. Moved down by 2 it would start at row 12, so rows 10 and 11
    // are the part of the shape left uncovered, and that part is what gets filled: row 11 is
    // opaque and row 12 is already clear.
    EXPECT_EQ (inkBounds (hard, 0), juce::Rectangle<int> (10, 10, 20, 2));
    EXPECT_EQ (hard.getPixelAt (20, 11).getAlpha(), 255);
    EXPECT_EQ (hard.getPixelAt (20, 12).getAlpha(), 0);

    const auto soft = render (40, 40, [] (juce::Graphics& g)
    {
        velk::parts::innerShadow (g, rectangle (10, 10, 20, 20), juce::Colours::black, 0, 2, 3.0f);
    });
    EXPECT_TRUE (juce::Rectangle<int> (10, 10, 20, 20).contains (inkBounds (soft, 0)));
    EXPECT_GT (soft.getPixelAt (20, 10).getAlpha(), soft.getPixelAt (20, 28).getAlpha()) << "darker on the top side";
}

TEST (DrawingParts, LabelAlignsOnItsAnchor)
{
    const auto font = velk::fonts::font (1, 20.0f, 0.0f);
    const auto width = font.getStringWidthFloat ("LEVEL");
    const auto inkOf = [&] (int alignment)
    {
        // The anchor at 150 is the middle of a 300 pixel image, which leaves equal room on both
        // sides. A label cut off by the image border would give wrong bounds for the left or right
        // alignment.
        return inkBounds (render (300, 40, [&] (juce::Graphics& g)
        {
            velk::parts::drawLabel (g, "LEVEL", 150.0f, 0.0f, 40.0f, alignment, font, juce::Colours::black);
        }));
    };

    const auto left = inkOf (0), centre = inkOf (1), right = inkOf (2), other = inkOf (7);
    EXPECT_NEAR (left.getX(), 150, 3);
    EXPECT_NEAR (centre.getCentreX(), 150, 3);
    EXPECT_NEAR (right.getRight(), 150, 3);
    EXPECT_EQ (other, right) << "any other alignment right-aligns";
    EXPECT_NEAR ((float) left.getWidth(), width, 4.0f);
}

TEST (DrawingParts, EngravedCapsOfATransparentColourDrawNothing)
{
    const auto nothing = render (120, 20, [] (juce::Graphics& g)
    {
        velk::parts::drawEngravedCaps (g, "hidden", { 0, 0, 120, 20 }, juce::Justification::centred, velk::theme::transparent, 12.0f);
    });
    // The dark edge is black rather than the text colour, so an empty image shows that the edge
    // fades with the colour's alpha too and doesn't stay behind as a ghost of the hidden text.
    EXPECT_EQ (inkCount (nothing, 0), 0);

    const auto caps = render (120, 20, [] (juce::Graphics& g)
    {
        velk::parts::drawEngravedCaps (g, "on", { 0, 0, 120, 20 }, juce::Justification::centred, juce::Colours::white, 12.0f);
    });
    const auto lower = render (120, 20, [] (juce::Graphics& g)
    {
        velk::parts::drawEngravedCaps (g, "ON", { 0, 0, 120, 20 }, juce::Justification::centred, juce::Colours::white, 12.0f);
    });
    EXPECT_EQ (inkBounds (caps), inkBounds (lower)) << "always upper case";

    // The dark edge sits one pixel above the text: in every column the letters cover,
    // the topmost ink is dark (black at no more than 55 % of the colour's alpha) and
    // lies above the first light pixel.
    kalvex::test::saveForViewing (caps, "engraved-caps", 8);
    const auto bounds = inkBounds (caps, 0);
    int columns = 0;

    for (int x = bounds.getX(); x < bounds.getRight(); ++x)
    {
        // Both hold the first matching row from the top, or -1 while none is found. A light pixel
        // also has alpha above 0, so once topLight is set topInk is set too and is a valid row for
        // the checks below.
        int topInk = -1, topLight = -1;

        for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
        {
            const auto c = caps.getPixelAt (x, y);

            if (topInk < 0 && c.getAlpha() > 0)
                topInk = y;

            // Asking for more than half alpha as well as brightness skips the thin antialiased rim
            // of a letter, which would otherwise count as its first light row.
            if (topLight < 0 && c.getAlpha() > 128 && c.getBrightness() > 0.8f)
                topLight = y;
        }

        if (topLight < 0)
            continue; // a gap between the letters

        ++columns;
        EXPECT_LT (topInk, topLight) << "column " << x;
        EXPECT_LT (caps.getPixelAt (x, topInk).getBrightness(), 0.2f) << "column " << x;
        // 55 % of 255 is 140.25, hence the limit of 140 for white text at full alpha.
        EXPECT_LE (caps.getPixelAt (x, topInk).getAlpha(), 140) << "column " << x;
    }

    // Columns without a light pixel are skipped, so without this count the loop would also pass on
    // an image that has no light text at all.
    EXPECT_GT (columns, 8);
}

TEST (DrawingParts, GlassPanelHasAScanlineOnEveryOtherRow)
{
    const auto glass = render (100, 40, [] (juce::Graphics& g) { velk::parts::drawGlassPanel (g, { 0, 0, 100, 40 }); });

    // away from the sheen and the edges: odd rows are lighter than the even rows around them
    int scanlines = 0;
    // Rows 3 to 35 in steps of 2 are 17 rows. Row 1 is left out because the top highlight lies
    // there, and the last neighbour read is row 36, still clear of the bottom edges at 38 and 39.
    for (int y = 3; y <= 35; y += 2)
    {
        const auto here = glass.getPixelAt (90, y).getGreen();
        const bool lighter = here > glass.getPixelAt (90, y - 1).getGreen() && here > glass.getPixelAt (90, y + 1).getGreen();
        scanlines += lighter ? 1 : 0;
        EXPECT_TRUE (lighter) << y << ": " << (int) glass.getPixelAt (90, y - 1).getGreen() << " " << (int) here << " " << (int) glass.getPixelAt (90, y + 1).getGreen();
    }
    EXPECT_EQ (scanlines, 17);
    EXPECT_EQ (glass.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
    EXPECT_GT (glass.getPixelAt (50, 20).getAlpha(), 200);
}

TEST (DrawingParts, GlassPanelBodyAndEdges)
{
    const auto glass = render (100, 40, [] (juce::Graphics& g) { velk::parts::drawGlassPanel (g, { 0, 0, 100, 40 }); });
    kalvex::test::saveForViewing (glass, "glass-panel");

    // Compares alpha as well as the three colours, channel by channel, since blending and reading
    // back a translucent pixel rounds the values by a few steps.
    const auto near = [] (juce::Colour actual, juce::Colour expected, int tolerance = 3)
    {
        return std::abs ((int) actual.getAlpha() - (int) expected.getAlpha()) <= tolerance
            && std::abs ((int) actual.getRed() - (int) expected.getRed()) <= tolerance
            && std::abs ((int) actual.getGreen() - (int) expected.getGreen()) <= tolerance
            && std::abs ((int) actual.getBlue() - (int) expected.getBlue()) <= tolerance;
    };

    // The body runs from slateTint at alpha 217 at the top to nightTint at alpha 230 at
    // the bottom (probed on rows without a scanline, right of the sheen).
    const auto top = velk::theme::slateTint.withAlpha ((juce::uint8) 217);
    const auto bottom = velk::theme::nightTint.withAlpha ((juce::uint8) 230);

    for (int y : { 2, 10, 20, 30, 36 })
    {
        // The gradient is sampled at the middle of a pixel row: row 10 gives 10.5 / 40 = 0.2625,
        // about a quarter of the way from top to bottom.
        const auto expected = top.interpolatedWith (bottom, ((float) y + 0.5f) / 40.0f);
        EXPECT_TRUE (near (glass.getPixelAt (90, y), expected))
            << y << ": " << glass.getPixelAt (90, y).toDisplayString (true) << " instead of " << expected.toDisplayString (true);
    }

    // The outer edge is abyssTint all round; inside it a faint light edge.
    for (auto [x, y] : { std::pair { 50, 0 }, { 50, 39 }, { 0, 20 }, { 99, 20 } })
        EXPECT_TRUE (near (glass.getPixelAt (x, y), velk::theme::abyssTint))
            << x << ", " << y << ": " << glass.getPixelAt (x, y).toDisplayString (true);

    // The light edge is translucent, so its expected colour is worked out from a body pixel close
    // by. At the bottom that is row 36 and not 37, because odd rows carry a scanline and would
    // make the body look too light.
    for (auto [edge, inside] : { std::pair { juce::Point (1, 20), juce::Point (2, 20) }, { juce::Point (98, 20), juce::Point (97, 20) },
                                 { juce::Point (50, 38), juce::Point (50, 36) } })
    {
        const auto body = glass.getPixelAt (inside.x, inside.y);
        const auto expected = body.overlaidWith (velk::theme::mist.withAlpha ((juce::uint8) 33));
        EXPECT_TRUE (near (glass.getPixelAt (edge.x, edge.y), expected, 4))
            << edge.toString() << ": " << glass.getPixelAt (edge.x, edge.y).toDisplayString (true)
            << " instead of " << expected.toDisplayString (true);
    }

    // The top highlight lights row 1 between x 4 and 96.
    EXPECT_GT (glass.getPixelAt (50, 1).getGreen(), glass.getPixelAt (50, 3).getGreen() + 50);
    // Column 2 lies left of the highlight's start at 4, so it has to stay clearly darker than the
    // middle of the same row.
    EXPECT_LT (glass.getPixelAt (2, 1).getGreen(), glass.getPixelAt (50, 1).getGreen() - 30);
}

TEST (DrawingParts, SigmoidAndSheen)
{
    // 0 is the midpoint, and 0.1, over eight times the second argument, is already within 0.001 of
    // 1.
    EXPECT_FLOAT_EQ (velk::parts::sigmoid (0.0f, 0.012f), 0.5f);
    EXPECT_GT (velk::parts::sigmoid (0.1f, 0.012f), 0.999f);

    // Mid grey leaves room in both directions: white could not show the lightening, nor black the
    // darkening.
    const auto grey = [] (juce::Image::PixelFormat format, int w, int h)
    {
        juce::Image image (format, w, h, true);
        image.clear (image.getBounds(), juce::Colour (0xFF808080));
        return image;
    };

    // rows 0, an empty image and a fully transparent image change nothing
    auto untouched = grey (juce::Image::ARGB, 100, 10);
    velk::parts::applySheen (untouched, 0);
    EXPECT_EQ (untouched.getPixelAt (73, 0).getARGB(), 0xFF808080u);

    juce::Image empty;
    // Nothing to compare here: the call only has to return for an image without pixels.
    velk::parts::applySheen (empty, -1);

    juce::Image clear (juce::Image::ARGB, 100, 10, true);
    velk::parts::applySheen (clear, -1);
    EXPECT_EQ (inkCount (clear, 0), 0);

    // the streak lightens, the left side darkens, alpha stays
    auto lit = grey (juce::Image::ARGB, 100, 10);
    // One half-transparent pixel in the path of the streak, to show below that its alpha is kept.
    lit.setPixelAt (73, 5, juce::Colour (0x80808080));
    velk::parts::applySheen (lit, 1000);
    EXPECT_GT (lit.getPixelAt (73, 0).getRed(), 0x80);
    EXPECT_GT (lit.getPixelAt (90, 9).getRed(), 0x80);
    EXPECT_LT (lit.getPixelAt (10, 0).getRed(), 0x80);
    EXPECT_EQ (lit.getPixelAt (73, 5).getAlpha(), 0x80);
    EXPECT_GT (lit.getPixelAt (73, 0).getRed(), lit.getPixelAt (73, 9).getRed()) << "strongest in the first row";
    EXPECT_GE (lit.getPixelAt (73, 0).getRed(), lit.getPixelAt (73, 0).getBlue()) << "a warm white";

    auto wholeImage = grey (juce::Image::ARGB, 100, 10);
    // Row 9 is the last one and is known from above to be lightened at column 90, so equal pixels
    // there mean that -1 reaches the full height just as 1000 does.
    velk::parts::applySheen (wholeImage, -1);
    for (int x = 0; x < 100; x += 7)
        EXPECT_EQ (wholeImage.getPixelAt (x, 9).getARGB(), lit.getPixelAt (x, 9).getARGB()) << "rows beyond the height: all rows";

    auto firstRows = grey (juce::Image::RGB, 100, 10);
    // A height of 3 covers rows 0 to 2, so row 2 is the last to change and row 3 the first left
    // alone.
    velk::parts::applySheen (firstRows, 3);
    EXPECT_NE (firstRows.getPixelAt (73, 2).getARGB(), 0xFF808080u);
    EXPECT_EQ (firstRows.getPixelAt (73, 3).getARGB(), 0xFF808080u);

    // A single-channel image holds only alpha and has no colour to lighten, so its values must
    // come through unchanged.
    juce::Image mask (juce::Image::SingleChannel, 100, 10, true);
    mask.clear (mask.getBounds(), juce::Colour (0x80FFFFFF));
    velk::parts::applySheen (mask, -1);
    EXPECT_EQ (mask.getPixelAt (73, 0).getAlpha(), 0x80);
}

// Makes paintButton callable from the tests, so that hover and press can be passed in as plain
// flags.
struct PaintableKey : velk::parts::ToolKey
{
    using velk::parts::ToolKey::ToolKey;
    using velk::parts::ToolKey::paintButton;
};

// The image takes the key's own size, so setSize must have been called first.
juce::Image paint (PaintableKey& key, bool highlighted, bool down)
{
    return render (key.getWidth(), key.getHeight(), [&] (juce::Graphics& g) { key.paintButton (g, highlighted, down); });
}

TEST (ToolKey, ToggledKeysFillAndOthersOutlineOnHover)
{
    // The second argument decides whether the toggle state fills the key: true here, false for the
    // SAVE key below.
    PaintableKey slotA ("A", true);
    slotA.setSize (30, 23);
    EXPECT_EQ (slotA.getButtonText(), "A");
    EXPECT_EQ (slotA.getName(), "A");
    EXPECT_FLOAT_EQ (slotA.symbolHeight, 15.0f);
    EXPECT_FALSE (slotA.symbol.has_value());

    slotA.setToggleState (true, juce::dontSendNotification);
    const auto filled = paint (slotA, true, false);
    // Pixel 3, 20 is near the lower left corner, away from the centred letter, so it shows the
    // key's background.
    EXPECT_EQ (filled.getPixelAt (3, 20).getARGB(), velk::theme::creamTint.getARGB()) << "no hover outline on a filled key";

    PaintableKey save ("SAVE", false);
    save.setSize (40, 23);
    // Switched on deliberately: the empty background below then proves that the constructor's
    // flag, not the toggle state, rules out the fill.
    save.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (paint (save, false, false).getPixelAt (3, 20).getAlpha(), 0) << "never filled";
    EXPECT_EQ (paint (save, true, false).getPixelAt (0, 11).getARGB(), velk::theme::steelTint.getARGB());

    save.setEnabled (false);
    EXPECT_EQ (paint (save, true, false).getPixelAt (0, 11).getAlpha(), 0) << "no outline when disabled";
    const auto up = paint (save, false, false), down = paint (save, false, true);
    EXPECT_EQ (inkBounds (up), inkBounds (down)) << "a disabled key does not shift";
    EXPECT_LE (inkCount (up, 100), 0) << "dimmed ink";

    save.setEnabled (true);
    // Only an enabled key moves its ink down by a pixel when pressed, so it has to be enabled
    // again before this comparison.
    EXPECT_EQ (inkBounds (paint (save, false, true)), inkBounds (paint (save, false, false)).translated (0, 1));
}

TEST (ToolKey, SymbolKeysDrawTheirGlyph)
{
    PaintableKey undo ("UNDO", false);
    undo.setSize (26, 23);
    // A juce::String made from a plain literal expects ASCII, so the bytes have to go through
    // fromUTF8.
    undo.symbol = juce::String::fromUTF8 ("\xe2\x86\xb6");
    const auto ink = inkBounds (paint (undo, false, false), 40);
    EXPECT_GT (ink.getWidth(), 5);
    // 13 is half the key's width of 26: the glyph sits in the middle.
    EXPECT_NEAR (ink.getCentreX(), 13, 3);
}
} // namespace
