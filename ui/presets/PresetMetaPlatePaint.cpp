// The metadata card's painting: blurred view, the card with its sheen and screws,
// labels, fields, tag chips, tag entry and the two buttons.

#include "ui/presets/PresetMetaPlate.h"

#include "ui/look/DrawingParts.h"
#include "ui/look/Fonts.h"
#include "ui/look/GlassOverlay.h"
#include "ui/look/Theme.h"

#include <cmath>

namespace velk
{
namespace
{
    // The size all card drawing is laid out in. Other literals below are worked out from it by
    // hand, such as the 477 by 293 and 479 by 295 outlines and the screws 17 in from each edge
    // (463 = 480 - 17, 279 = 296 - 17), so a new size means changing those too.
    constexpr float cardWidth = 480.0f, cardHeight = 296.0f;

    // Takes alpha as 0 to 255, so 140 is about 0.55. The cast picks withAlpha's byte overload; a
    // plain int would be ambiguous between that and the float one, and a value above 255 would
    // wrap.
    juce::Colour alpha (juce::Colour c, int byte) { return c.withAlpha ((juce::uint8) byte); }

    juce::Path roundedPath (juce::Rectangle<float> r, float corner)
    {
        juce::Path p;
        p.addRoundedRectangle (r, corner);
        return p;
    }

    /** A field label: left-aligned, vertically centred in a box of its width + 4 by 12. */
    void drawFieldLabel (juce::Graphics& g, const juce::String& text, juce::Point<float> at)
    {
        const auto font = fonts::font (1, 9.0f, 0.3f);
        g.setFont (font);
        g.setColour (theme::fogTint);
        // The measured width is rounded up and given 4 spare units, so rounding can't cut off the
        // last letter: a text 31.2 wide gets a box of 36.
        g.drawText (text, juce::Rectangle<float> (at.x, at.y, std::ceil (font.getStringWidthFloat (text)) + 4.0f, 12.0f),
                    juce::Justification::centredLeft, false);
    }

    void drawScrew (juce::Graphics& g, float x, float y)
    {
        // The given point is the screw's centre; a and b are the top left of its 12-unit head. A
        // screw at 17 has its head from 11 to 23.
        const auto a = x - 6.0f, b = y - 6.0f;

        g.setColour (alpha (theme::mist, 15));
        g.fillEllipse (a - 3.0f, b - 3.0f, 18.0f, 18.0f);
        g.setColour (alpha (juce::Colours::black, 153));
        // Centred 2 units below the head, so once the head is painted over it the dark shows
        // mainly as a crescent underneath.
        g.fillEllipse (a - 0.5f, b + 1.5f, 13.0f, 13.0f);

        // A radial gradient whose bright centre sits up and left of the head's middle, with radius
        // 9.6. The head's farthest edge is 9 units from that centre, so the darkest colour is
        // approached but not quite reached.
        juce::ColourGradient head (theme::snowTint, a + 4.2f, b + 3.6f, theme::shaleTint, a + 4.2f + 9.6f, b + 3.6f, true);
        head.addColour (0.5625, theme::fogTint);
        g.setGradientFill (head);
        g.fillEllipse (a, b, 12.0f, 12.0f);

        g.setColour (alpha (juce::Colours::black, 115));
        g.drawEllipse (a + 0.5f, b + 0.5f, 11.0f, 11.0f, 1.0f);
    }
} // namespace

// Paints only the frame and the sunken fill; the caller decides what counts as focused, and the
// category field passes its hover state instead.
void PresetMetaPlate::paintField (juce::Graphics& g, juce::Rectangle<float> r, bool focused) const
{
    const auto shape = roundedPath (r, 5.0f);
    g.setColour (alpha (theme::abyssTint, 140));
    g.fillPath (shape);
    parts::innerShadow (g, shape, alpha (juce::Colours::black, 115), 0.0f, 1.0f, 3.0f);

    if (focused)
    {
        g.setColour (alpha (theme::gold, 31));
        // A 2-unit stroke centred 1 unit outside the field, so the glow runs from the field's edge
        // to 2 units beyond it and leaves the inside clear.
        g.drawRoundedRectangle (r.expanded (1.0f), 6.0f, 2.0f);
        // Left set for the outline after the branch, which both cases share.
        g.setColour (alpha (theme::gold, 140));
    }
    else
    {
        g.setColour (alpha (theme::mist, 23));
    }

    // Pulled in by half the line width so that the 1-unit outline stays wholly inside the field.
    g.drawRoundedRectangle (r.reduced (0.5f), 5.0f, 1.0f);
}

void PresetMetaPlate::paintButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label,
                                   bool hovered, bool primary) const
{
    const auto shape = roundedPath (r, 5.0f);
    parts::dropShadow (g, shape, alpha (juce::Colours::black, 115), 0.0f, 2.0f, 6.0f);

    // Hovering strengthens only this fill; being primary changes only the outline and text
    // colours, so the two states combine freely.
    g.setGradientFill (juce::ColourGradient (theme::mist.withAlpha (hovered ? 0.22f : 0.16f), 0.0f, r.getY(),
                                             theme::mist.withAlpha (hovered ? 0.10f : 0.04f), 0.0f, r.getBottom(), false));
    g.fillPath (shape);
    parts::innerShadow (g, shape, alpha (theme::mist, 64), 0.0f, 1.0f, 0.0f);

    g.setColour (primary ? alpha (theme::gold, 115) : alpha (theme::mist, 46));
    g.drawRoundedRectangle (r.reduced (0.5f), 5.0f, 1.0f);

    g.setFont (fonts::font (2, 10.0f, 0.2f));
    g.setColour (primary ? theme::wheat : theme::creamTint);
    g.drawText (label, r, juce::Justification::centred, false);
}

// Paints back to front, so the order of the steps matters. Positions are written in card units and
// shifted by the card's origin, while the background and veil fill the whole component. Hover,
// focus and tag entry state are read as they stand, so a change to them shows only after a
// repaint.
void PresetMetaPlate::paint (juce::Graphics& g)
{
    const auto all = getLocalBounds().toFloat();
    const auto origin = cardOrigin().toFloat();
    const auto at = [origin] (float x, float y) { return juce::Point<float> (x, y) + origin; };
    const auto card = juce::Rectangle<float> (cardWidth, cardHeight) + origin;

    // 1. The blurred view under a dark veil. The half-size background is stretched
    // over the card from a copy resampled once for the display scale.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Without a valid image the veil and gradients are still drawn, just with no view behind them.
    if (background.isValid())
        scaledBackground.draw (g, "background", background, background.getBounds(), all, scale);

    g.setColour (theme::abyssTint.withAlpha (0.6f));
    g.fillAll();

    // 2. The card's shadow.
    const auto shape = roundedPath (card, 10.0f);
    parts::dropShadow (g, shape, shadeColour (0.73f), 0.0f, 18.0f, 40.0f);

    // 3. Inside the card: the view again, its gradients and fine vertical lines.
    {
        // Limits the rounded clip to this block; the edges, screws and fields that follow are
        // drawn unclipped.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);

        // Drawn again over the same full area, not the card's, so the picture lines up with the
        // one outside. It covers the veil and shadow already painted here, which would otherwise
        // darken the translucent gradients.
        if (background.isValid())
            scaledBackground.draw (g, "background", background, background.getBounds(), all, scale);

        g.setGradientFill (juce::ColourGradient (theme::slateTint.withAlpha (0.72f), 0.0f, card.getY(),
                                                 theme::abyssTint.withAlpha (0.82f), 0.0f, card.getBottom(), false));
        g.fillPath (shape);

        // The sheen fades out about 123 units from the card's top left corner, measured along this
        // slanted direction. Its bands lie across that line, so it reaches about 242 units along
        // the top edge and 142 down the left one.
        const auto sheenEnd = at (62.016f, 105.7312f);
        g.setGradientFill (juce::ColourGradient (theme::mist.withAlpha (0.1f), card.getX(), card.getY(),
                                                 theme::mist.withAlpha (0.0f), sheenEnd.x, sheenEnd.y, false));
        g.fillPath (shape);

        g.setColour (theme::mist.withAlpha (0.015f));
        // One unit in three, from x = 0 to 477, which makes 160 lines; the clip trims them at the
        // rounded corners.
        for (float x = 0.0f; x < cardWidth; x += 3.0f)
            g.fillRect (juce::Rectangle<float> (x, 0.0f, 1.0f, cardHeight) + origin);
    }

    // 4. Edges.
    parts::innerShadow (g, shape, theme::mist.withAlpha (0.28f), 0.0f, 1.0f, 0.0f);
    g.setColour (theme::mist.withAlpha (0.12f));
    // Inset by 1.5, this line covers the second unit from the edge, and the dark one below covers
    // the first, so they sit side by side without overlapping.
    g.drawRoundedRectangle (juce::Rectangle<float> (1.5f, 1.5f, 477.0f, 293.0f) + origin, 9.0f, 1.0f);
    g.setColour (shadeColour (0.6f));
    g.drawRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f, 479.0f, 295.0f) + origin, 10.0f, 1.0f);

    // 5. Screws.
    for (const auto& screw : { at (17.0f, 17.0f), at (463.0f, 17.0f), at (17.0f, 279.0f), at (463.0f, 279.0f) })
        drawScrew (g, screw.x, screw.y);

    // 6. Title, 7. separator.
    parts::drawLabel (g, title.toUpperCase(), origin.x + 34.0f, origin.y + 24.0f, 18.0f, 0,
                      fonts::font (2, 15.0f, 0.16f), theme::creamTint);

    {
        juce::ColourGradient rule (theme::mist.withAlpha (0.0f), origin.x + 34.0f, 0.0f,
                                   theme::mist.withAlpha (0.0f), origin.x + 446.0f, 0.0f, false);
        // The rule is clear at both ends and strongest halfway, at x = 240, the card's centre.
        rule.addColour (0.5, theme::mist.withAlpha (0.22f));
        g.setGradientFill (rule);
        g.fillRect (juce::Rectangle<float> (34.0f, 50.0f, 412.0f, 1.0f) + origin);
    }

    // 8. Labels.
    drawFieldLabel (g, "NAME", at (34.0f, 64.0f));
    drawFieldLabel (g, "CATEGORY", at (298.0f, 64.0f));
    drawFieldLabel (g, "TAGS", at (34.0f, 122.0f));
    drawFieldLabel (g, "DESCRIPTION", at (34.0f, 180.0f));

    // 9. Fields.
    const auto category = categoryFieldArea();
    // A fixed name never shows the focus ring. The ring is read from the live focus, which is why
    // Box repaints the card when focus comes or goes.
    paintField (g, juce::Rectangle<float> (34.0f, 81.0f, 250.0f, 30.0f) + origin, nameEditable && nameBox.hasKeyboardFocus (true));
    paintField (g, category, hover == 4);
    paintField (g, tagRowArea(), tagEntry.hasKeyboardFocus (true));
    paintField (g, juce::Rectangle<float> (34.0f, 197.0f, 412.0f, 30.0f) + origin, descriptionBox.hasKeyboardFocus (true));

    // 10. The chosen category and the menu mark.
    {
        // An index outside the list gives an empty label.
        const auto text = juce::isPositiveAndBelow (categoryIndex, options.categories.size())
                              ? options.categories[categoryIndex] : juce::String();
        parts::drawLabel (g, text, category.getX() + 10.0f, category.getY(), category.getHeight(), 0,
                          fonts::font (2, 15.0f, 0.02f), theme::creamTint);
        parts::drawLabel (g, juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xbe")), category.getX() + 136.0f,
                          category.getY(), category.getHeight(), 1, fonts::font (4, 13.0f, 0.0f), theme::wheat);
    }

    // 11. Chips, 12. the overflow mark.
    const auto tagFont = fonts::font (1, 11.0f, 0.12f);
    // The rectangles come in drawing order. With five chips of which three fit, 0 to 2 are chips,
    // 3 is the "+2" mark and 4 is the add-tag button or the entry.
    const auto row = tagRowLayout();

    for (int i = 0; i < row.chipsShown; ++i)
    {
        const auto r = row.rects[(size_t) i];
        // Hover codes used here: 1 Save, 2 Cancel, 3 add-tag, 4 category, and 10 + i for chip i,
        // so chip 2 is 12. Chips start at 10 to stay clear of the fixed codes.
        const auto hovered = hover == 10 + i;

        g.setColour (alpha (juce::Colours::black, 76));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (theme::mist.withAlpha (hovered ? 0.24f : 0.12f));
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);

        parts::drawLabel (g, chips[i].toUpperCase(), r.getX() + 8.0f, r.getY(), r.getHeight(), 0, tagFont, theme::pearlTint);
        parts::drawLabel (g, juce::String (juce::CharPointer_UTF8 ("\xc3\x97")), r.getRight() - 9.0f, r.getY(), r.getHeight(), 1,
                          fonts::font (4, 12.0f, 0.0f), hovered ? theme::wheat : theme::fogTint);
    }

    // This check is needed because, when all chips fit, the rectangle at this index belongs to the
    // button or the entry, not to an overflow mark.
    if (row.chipsShown < chips.size())
    {
        g.setFont (tagFont);
        g.setColour (theme::fogTint);
        g.drawText ("+" + juce::String (chips.size() - row.chipsShown), row.rects[(size_t) row.chipsShown],
                    juce::Justification::centred, false);
    }

    // 13. The tag entry, or the add-tag button.
    const auto last = row.rects.back();

    if (tagEntryActive)
    {
        g.setColour (alpha (juce::Colours::black, 76));
        g.fillRoundedRectangle (last, 4.0f);
        g.setColour (alpha (theme::gold, 115));
        g.drawRoundedRectangle (last.reduced (0.5f), 4.0f, 1.0f);

        // The completion Tab would take: right of the entry where the row has room for
        // it, else inside the entry after the typed text, else only Tab tells.
        if (const auto suggestion = tagSuggestion(); suggestion.isNotEmpty())
        {
            const auto hint = juce::String (juce::CharPointer_UTF8 ("\xe2\x87\xa5 ")) + suggestion.toUpperCase();
            // Measured after upper-casing, since that is the text drawn.
            const auto hintWidth = tagFont.getStringWidthFloat (hint);
            const auto typedRight = last.getX() + 6.0f + tagFont.getStringWidthFloat (tagEntry.getText());

            // Needs an 8-unit gap and 5 units of padding: with the entry ending at 200 and a hint
            // 60 wide, the row must reach at least 273. The fallback, for an entry from 100 to 200
            // with 30 units typed, has room for a hint of up to 50.
            if (last.getRight() + 8.0f + hintWidth <= tagRowArea().getRight() - 5.0f)
                parts::drawLabel (g, hint, last.getRight() + 8.0f, last.getY(), last.getHeight(), 0, tagFont, theme::fogTint);
            else if (typedRight + 8.0f + hintWidth <= last.getRight() - 6.0f)
                parts::drawLabel (g, hint, last.getRight() - 6.0f, last.getY(), last.getHeight(), 2, tagFont,
                                  theme::fogTint.withAlpha (0.7f));
        }
    }
    else
    {
        const auto hovered = hover == 3;
        juce::Path dashed;
        const float dashes[] = { 3.0f, 2.0f };
        // Produces the outlines of the dashes, 3 on and 2 off, as a path, which is why it is
        // filled below and not stroked. The last argument counts the dash lengths and must be
        // even.
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, roundedPath (last.reduced (0.5f), 4.0f), dashes, 2);
        g.setColour (theme::mist.withAlpha (hovered ? 0.35f : 0.2f));
        g.fillPath (dashed);

        g.setFont (tagFont);
        g.setColour (hovered ? theme::pearlTint : theme::fogTint);
        g.drawText ("+ ADD TAG", last, juce::Justification::centred, false);
    }

    // 14. Buttons.
    paintButton (g, cancelButtonArea(), "CANCEL", hover == 2, false);
    paintButton (g, saveButtonArea(), "SAVE", hover == 1, true);
}
} // namespace velk
