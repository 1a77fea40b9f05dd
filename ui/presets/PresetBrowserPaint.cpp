// The preset browser's painting: the list panel, title, search glass, chips with
// counts, column headings, the visible rows, the scroll bar and the footer.

#include "ui/presets/PresetBrowser.h"

#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"
#include "ui/presets/PresetBrowserLayout.h"

namespace velk
{
namespace
{
    using namespace presetBrowserLayout;

    /** Where the columns of a row sit: starts and widths along x. */
    struct Columns
    {
        // The fractions divide columnSpace, which is the row less its star cell, and each set of
        // them adds up to 1.
        float rowWidth, columnSpace;
        float nameFraction, categoryFraction, chipFraction, settingsFraction;
        bool hasChipColumn;

        // With the extra column the shares are 0.34 + 0.18 + 0.14 + 0.34, without it 0.40 + 0.20 +
        // 0 + 0.40. An increase in one share has to be taken from another of the same set, or the
        // settings column runs past the row's right edge.
        Columns (int width, bool chipColumn)
            : rowWidth ((float) (width - rowX - rowRightMargin)),
              columnSpace (rowWidth - (float) starCellWidth),
              nameFraction (chipColumn ? 0.34f : 0.40f),
              categoryFraction (chipColumn ? 0.18f : 0.20f),
              chipFraction (chipColumn ? 0.14f : 0.0f),
              settingsFraction (chipColumn ? 0.34f : 0.40f),
              hasChipColumn (chipColumn)
        {
        }

        // Takes the sum of the shares to the left of a column. Without the extra column, settings
        // starts at 0.60 of columnSpace, counted from the right edge of the star cell.
        float start (float fractionsBefore) const { return (float) (rowX + starCellWidth) + fractionsBefore * columnSpace; }
        float nameX() const     { return start (0.0f) + (float) nameTextInset; }
        float categoryX() const { return start (nameFraction); }
        float chipX() const     { return start (nameFraction + categoryFraction); }
        float settingsX() const { return start (nameFraction + categoryFraction + chipFraction); }

        // The inset moves only the left edge of the name; taking it off the width as well keeps
        // the text's right edge at categoryX(). A very narrow browser makes columnSpace negative,
        // hence the clamps to 0 here and below.
        float nameWidth() const     { return juce::jmax (0.0f, nameFraction * columnSpace - (float) nameTextInset); }
        float categoryWidth() const { return juce::jmax (0.0f, categoryFraction * columnSpace); }
        float chipWidth() const     { return juce::jmax (0.0f, chipFraction * columnSpace); }
        float settingsWidth() const { return juce::jmax (0.0f, settingsFraction * columnSpace); }
    };

    // Leaves its font and colour set in the graphics context, so a fill that follows needs a
    // setColour of its own.
    void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> box, const juce::Font& font,
               juce::Colour colour, juce::Justification justification, bool ellipsis)
    {
        g.setFont (font);
        g.setColour (colour);
        g.drawText (s, box, justification, ellipsis);
    }

    // The cast picks JUCE's byte overload, 0 to 255, over the float one, 0 to 1: 128 gives about
    // half opacity. withAlpha replaces the colour's alpha, it does not multiply it.
    juce::Colour alphaByte (juce::Colour c, int alpha) { return c.withAlpha ((juce::uint8) alpha); }
} // namespace

// Paints back to front, so the order of the steps matters: the panel comes before what lies on it,
// and each highlight before its text.
void PresetBrowser::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto accent = glassAccentColour();
    const auto& chips = list.getChips();

    // 1. The panel behind chips and list.
    {
        juce::Path panel;
        const auto panelHeight = h - panelTop - panelBottomMargin;
        panel.addRoundedRectangle (panelInset, panelTop, w - 2.0f * panelInset, panelHeight, panelCorner);
        g.setColour (theme::abyssTint.withAlpha (0.76f));
        g.fillPath (panel);
        // The same path is filled a second time with a faint sheen that fades out panelSheenDepth
        // below the top edge. Beyond that the gradient stays at its end colour, fully transparent,
        // so the rest of the panel is unchanged.
        g.setGradientFill (juce::ColourGradient (theme::mist.withAlpha (0.04f), 0.0f, panelTop,
                                                 theme::mist.withAlpha (0.0f), 0.0f, panelTop + panelSheenDepth, false));
        g.fillPath (panel);
        g.setColour (theme::mist.withAlpha (0.08f));
        // A stroke is centred on its outline. Moving the outline in by half a pixel and making it
        // one pixel smaller keeps the 1-pixel line inside the filled shape, rather than half
        // outside it.
        g.drawRoundedRectangle (panelInset + 0.5f, panelTop + 0.5f, juce::jmax (0.0f, w - 2.0f * panelInset - 1.0f),
                                juce::jmax (0.0f, panelHeight - 1.0f), panelCorner, 1.0f);
        g.setColour (theme::mist.withAlpha (0.10f));
        g.fillRect (juce::Rectangle<float> (panelTopLineInset, panelTop + 0.5f, w - 2.0f * panelTopLineInset, 1.0f));
    }

    // 2. Title.
    text (g, "PRESETS", { (float) sideMargin, titleY, titleWidth, titleHeight }, fonts::font (2, 16.0f, 0.3f), theme::fogTint,
          juce::Justification::centredLeft, false);

    // 3. The search field's glass and magnifier.
    {
        const auto field = searchBox.getBounds().toFloat();
        paintGlassPanel (g, field);

        const auto cx = field.getX() + magnifierX;
        const auto cy = field.getY() + field.getHeight() * 0.5f - 1.0f;
        g.setColour (theme::hazeTint);
        // The lens has a radius of 6. The handle starts 4.3 right and down, about 6.1 from the
        // centre along the diagonal, so it begins on the rim; 8.5 takes it out to about 12.
        g.drawEllipse (cx - 6.0f, cy - 6.0f, 12.0f, 12.0f, 1.6f);
        g.drawLine (cx + 4.3f, cy + 4.3f, cx + 8.5f, cy + 8.5f, 1.8f);
    }

    // 4. Chips with their counts.
    const auto chipLabelFont = fonts::font (1, 18.0f, 0.03f);
    const auto chipCountFont = fonts::font (1, 16.0f, 0.0f);

    for (int i = 0; i < chips.size(); ++i)
    {
        const auto y = (float) (listTop + chipPitch * i);
        const auto isCurrent = chips[i] == list.getCurrentChip();

        if (isCurrent || i == hoverChip)
        {
            g.setColour (theme::mist.withAlpha (isCurrent ? 0.14f : 0.08f));
            g.fillRoundedRectangle (chipBounds (i).toFloat(), corner);
        }

        // One width serves both texts. The label starts at the inset and ends at the chip's right
        // edge; the count starts at the chip's left edge and so ends one inset short of the right
        // one.
        const auto chipTextWidth = (float) (chipWidth - chipTextInset);
        text (g, chips[i], { (float) (chipX + chipTextInset), y, chipTextWidth, (float) chipHeight }, chipLabelFont,
              isCurrent ? theme::creamTint : theme::creamTint.withAlpha (0.92f), juce::Justification::centredLeft, false);

        text (g, juce::String (chipCount (chips[i])), { (float) chipX, y, chipTextWidth, (float) chipHeight }, chipCountFont,
              theme::fogTint.withAlpha (0.8f), juce::Justification::centredRight, false);
    }

    // 5. The rule between chips and list.
    g.setColour (theme::mist.withAlpha (0.08f));
    const auto listArea = listBounds();
    g.fillRect (juce::Rectangle<float> ((float) ruleX, (float) listArea.getY(), 1.0f, (float) listArea.getHeight()));

    // 6. Column headings.
    const Columns columns (getWidth(), callbacks.extraColumnTitle.isNotEmpty());
    {
        const auto font = fonts::font (2, 14.0f, 0.2f);
        const auto colour = theme::fogTint.withAlpha (0.85f);
        const auto left = juce::Justification::centredLeft;

        const auto top = (float) listTop, height = (float) headingHeight;

        // The headings take their positions from the same Columns functions as the cells in
        // paintRow, which builds its own Columns from the same two inputs. The two have to stay
        // alike for headings and cells to line up.
        text (g, "NAME", { columns.nameX(), top, columns.nameWidth(), height }, font, colour, left, false);
        text (g, "CATEGORY", { columns.categoryX(), top, columns.categoryWidth(), height }, font, colour, left, false);

        if (columns.hasChipColumn)
            text (g, callbacks.extraColumnTitle, { columns.chipX(), top, columns.chipFraction * columns.columnSpace, height },
                  font, colour, left, false);

        text (g, "SETTINGS", { columns.settingsX(), top, columns.settingsWidth(), height }, font, colour, left, false);

        g.setColour (theme::mist.withAlpha (0.08f));
        g.fillRect (juce::Rectangle<float> ((float) rowX, (float) headingRuleY, columns.rowWidth, 1.0f));
    }

    // 7. The rows that fit; nothing else of the list is drawn.
    const auto visible = visibleItems();
    const auto n = (int) visible.size();
    const auto rows = rowsVisible();

    // firstRow is the scroll position, so r counts places on screen and firstRow + r places in the
    // list. With 10 places, firstRow 5 and 12 items, this paints r 0 to 6 and stops at the list's
    // end.
    for (int r = 0; r < rows && firstRow + r < n; ++r)
        paintRow (g, r, *visible[(size_t) (firstRow + r)], accent);

    // 8. The empty list's hint, or the scroll bar.
    if (n == 0)
    {
        const auto& chip = list.getCurrentChip();
        const auto hint = chip == "Favourites" ? "Click a star to add favourites"
                        : chip == "User"       ? "Save a preset to see it here"
                        : chip == "Recent"     ? "Presets you load show up here"
                                               : "No presets match";
        text (g, hint, { (float) rowX, (float) rowsTop, columns.rowWidth, emptyHintHeight }, fonts::font (1, 17.0f, 0.0f),
              theme::fogTint, juce::Justification::centred, false);
    }
    else if (n > rows)
    {
        g.setColour (theme::mist.withAlpha (0.18f));
        g.fillRoundedRectangle (scrollThumb(), 1.5f);
    }

    // 9. Footer.
    g.setColour (alphaByte (theme::mist, 20));
    g.fillRect (juce::Rectangle<float> ((float) sideMargin, h - footerTop, w - 2.0f * (float) sideMargin, 1.0f));

    // This is a width, not a right edge: the text starts at sideMargin, so footerTextOffset has to
    // cover that margin as well as the gap before the button.
    const auto footerWidth = keepOpenButton.isVisible()
                               ? juce::jmin ((float) keepOpenButton.getX() - footerTextOffset, footerTextMaxWidth)
                               : footerTextMaxWidth;
    // Looked up in the whole list, so the footer can describe a preset that the chip or the search
    // hides. A selection with neither description nor tags shows the counts instead.
    const auto* selected = list.selectedItem();

    if (selected != nullptr && (selected->description.isNotEmpty() || ! selected->tags.isEmpty()))
    {
        const auto line = selected->description.isNotEmpty() ? selected->description : selected->name;
        text (g, line, { (float) sideMargin, h - descriptionTop, footerWidth, footerLineHeight }, fonts::font (1, 16.0f, 0.03f),
              alphaByte (theme::creamTint, 217), juce::Justification::bottomLeft, true);
        // tagsText joins with one space; doubling it before each '#' sets the tags further apart.
        // The first tag has no space before it and stays at the margin.
        text (g, PresetList::tagsText (*selected).replace (" #", "  #"),
              { (float) sideMargin, h - footerLineHeight, footerWidth, footerLineHeight }, fonts::font (1, 14.0f, 0.04f),
              theme::fogTint, juce::Justification::topLeft, true);
    }
    else
    {
        const auto factory = list.countOf (false), user = list.countOf (true);
        // The bytes are UTF-8, so they need CharPointer_UTF8; a plain char string would be taken
        // as ASCII. The space after \xb7 also ends the hex escape: without it, the D of "Double"
        // would be read as a further hex digit.
        const auto counts = juce::String (factory) + juce::String (juce::CharPointer_UTF8 (" factory \xc2\xb7 "))
                          + juce::String (user) + juce::String (juce::CharPointer_UTF8 (" user \xc2\xb7 Double-click to load"));
        text (g, counts, { (float) sideMargin, h - footerTop, footerWidth, footerTop }, fonts::font (1, 16.0f, 0.03f),
              theme::fogTint, juce::Justification::centredLeft, false);
    }
}

void PresetBrowser::paintRow (juce::Graphics& g, int r, const Item& item, juce::Colour accent) const
{
    const Columns columns (getWidth(), callbacks.extraColumnTitle.isNotEmpty());
    const auto y = (float) (rowsTop + rowPitch * r);
    const auto left = juce::Justification::centredLeft;

    // Background: selected, or under the mouse.
    if (PresetList::hasKey (item, list.getSelectedKey()))
    {
        // Selection goes by key, not by row, and wins over the hover. If "Recent" holds the same
        // key twice, both of its rows are highlighted.
        g.setColour (accent.withAlpha (0.3f));
        g.fillRoundedRectangle (rowBounds (r).toFloat(), corner);
        g.setColour (accent.withAlpha (0.85f));
        g.drawRoundedRectangle ((float) rowX + 0.5f, y + 0.5f, juce::jmax (0.0f, columns.rowWidth - 1.0f),
                                (float) rowHeight - 1.0f, corner, 1.0f);
    }
    else if (r == hoverRow)
    {
        g.setColour (theme::mist.withAlpha (0.09f));
        g.fillRoundedRectangle (rowBounds (r).toFloat(), corner);
    }

    // Star.
    const auto favourite = list.isFavourite (item);
    text (g, juce::String (juce::CharPointer_UTF8 (favourite ? "\xe2\x98\x85" : "\xe2\x98\x86")),
          { (float) rowX, y, juce::jmin (columns.rowWidth, (float) starCellWidth), (float) rowHeight },
          fonts::font (2, 19.0f, 0.0f), favourite ? theme::gold : theme::hazeTint.withAlpha (0.8f),
          juce::Justification::centred, false);

    // Name, category.
    text (g, item.name, { columns.nameX(), y, columns.nameWidth(), (float) rowHeight }, fonts::font (1, 19.0f, 0.02f),
          item.hidden ? alphaByte (theme::creamTint, 128) : theme::creamTint, left, true);
    text (g, item.category, { columns.categoryX(), y, columns.categoryWidth(), (float) rowHeight }, fonts::font (1, 17.0f, 0.03f),
          theme::pearlTint, left, true);

    // Chip.
    if (columns.hasChipColumn && item.chip.isNotEmpty())
    {
        const auto look = callbacks.chipLook ? callbacks.chipLook (item)
                                             : ChipLook { theme::mist.withAlpha (0.12f), theme::creamTint };
        const auto font = fonts::font (2, 12.5f, 0.12f);
        // The pill is as wide as its text plus padding, but stops 4 pixels short of the settings
        // column. In a column 70 wide it is at most 66; the outer clamp covers a column narrower
        // than 4.
        const auto width = juce::jmax (0.0f, juce::jmin (columns.chipWidth() - 4.0f,
                                                         font.getStringWidthFloat (item.chip) + pillPadding));
        const juce::Rectangle<float> box (columns.chipX(), y + pillY, width, pillHeight);

        g.setColour (look.fill);
        g.fillRoundedRectangle (box, pillCorner);
        text (g, item.chip, box, font, look.text, juce::Justification::centred, false);
    }

    // Settings summary.
    text (g, item.summary, { columns.settingsX(), y, juce::jmax (0.0f, columns.settingsWidth() - 8.0f), (float) rowHeight },
          fonts::font (1, 17.0f, 0.03f), alphaByte (theme::pearlTint, 230), left, true);
}
} // namespace velk
