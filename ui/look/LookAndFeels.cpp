/*
 * Sets the colours JUCE widgets look up and paints popup menus by hand. The constructors do the
 * colouring: the menu look starts from the general look's palette and then replaces its popup
 * colours, while the tooltip look shares just the tooltip colours, through one helper. For a menu,
 * JUCE asks for the row sizes and border to lay it out, then calls the background, row and header
 * painters, which keep no state and work from the area they are given.
 */
#include "LookAndFeels.h"

#include "DrawingParts.h"
#include "Fonts.h"
#include "Theme.h"

#include <cmath>

namespace velk
{
namespace
{
void setTooltipColours (juce::LookAndFeel& lf)
{
    lf.setColour (juce::TooltipWindow::backgroundColourId, theme::parchment);
    lf.setColour (juce::TooltipWindow::textColourId, theme::soot);
    lf.setColour (juce::TooltipWindow::outlineColourId, theme::transparent);
}

juce::String rightHandText (const juce::PopupMenu::Item& item)
{
    auto text = item.shortcutKeyDescription;

    // A sub-menu row gets an arrow after its text, or the arrow alone when it has no text. "ON"
    // thus becomes "ON ▸", which no longer equals "ON" in the row painter and is drawn in the dim
    // colour instead of wheat.
    if (item.subMenu != nullptr)
        text = text.isEmpty() ? juce::String::fromUTF8 ("\xe2\x96\xb8") : text + juce::String::fromUTF8 (" \xe2\x96\xb8");

    return text;
}
} // namespace

VelkLookAndFeel::VelkLookAndFeel()
{
    using namespace theme;
    // Comes first because setting the scheme makes JUCE reassign its widget colours, which would
    // overwrite those set below.
    setColourScheme ({ night, slate, abyss, steel, cream, steel, abyss, gold, cream });

    setColour (juce::Slider::thumbColourId, gold);
    setColour (juce::Slider::trackColourId, gold.withAlpha ((juce::uint8) 153));
    setColour (juce::Slider::rotarySliderFillColourId, gold);
    setColour (juce::ToggleButton::tickColourId, gold);
    setTooltipColours (*this);
}

MenuLook::MenuLook()
{
    using namespace theme;
    // The row painter takes its colours straight from the theme, so changing these ids alone does
    // not restyle the rows.
    setColour (juce::PopupMenu::backgroundColourId, slateTint.withAlpha ((juce::uint8) 230));
    setColour (juce::PopupMenu::textColourId, creamTint);
    setColour (juce::PopupMenu::headerTextColourId, wheat);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, mist.withAlpha ((juce::uint8) 13));
}

void MenuLook::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height, const juce::PopupMenu::Options&)
{
    g.fillAll (theme::transparent);
    parts::drawGlassPanel (g, { 0.0f, 0.0f, (float) width, (float) height });
}

void MenuLook::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                             const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&)
{
    using namespace theme;
    const auto x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();

    if (item.isSeparator)
    {
        // Flooring keeps both one-unit lines on whole units: a 9-high row at y = 10 has its middle
        // at 14.5, so the dark line fills 14 and the light one 15.
        const auto y0 = std::floor (y + h * 0.5f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 135));
        g.fillRect (x + 6.0f, y0, w - 12.0f, 1.0f);
        g.setColour (mist.withAlpha ((juce::uint8) 18));
        g.fillRect (x + 6.0f, y0 + 1.0f, w - 12.0f, 1.0f);
        return;
    }

    // Ticked wins over highlighted, so a ticked row looks the same under the pointer.
    if (item.isTicked)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 56));
        g.fillRect (x, y, w, h);
        g.setColour (gold);
        g.fillRect (x, y, 2.0f, h);
    }
    else if (isHighlighted && item.isEnabled)
    {
        g.setColour (mist.withAlpha ((juce::uint8) 13));
        g.fillRect (x, y, w, h);
    }

    const auto textColour = ! item.isEnabled ? fogTint.withAlpha ((juce::uint8) 102)
                          : item.isTicked    ? wheat
                                             : creamTint;
    const juce::Rectangle<float> box (x + 9.0f, y, juce::jmax (w - 18.0f, 0.0f), juce::jmax (h, 0.0f));

    parts::drawEngravedCaps (g, item.text, box, juce::Justification::centredLeft, textColour, 11.5f);

    const auto right = rightHandText (item);

    if (right.isNotEmpty())
        parts::drawEngravedCaps (g, right, box, juce::Justification::centredRight,
                                 right == "ON" ? wheat : fogTint.withAlpha ((juce::uint8) 140), 10.0f);
}

void MenuLook::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                      const juce::String& sectionName, const juce::PopupMenu::Options&)
{
    const auto x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();
    parts::drawEngravedCaps (g, sectionName, { x + 9.0f, y, juce::jmax (w - 18.0f, 0.0f), juce::jmax (h, 0.0f) },
                             juce::Justification::centredLeft, theme::fogTint, 9.0f);
}

juce::Font MenuLook::getPopupMenuFont()
{
    return fonts::font (2, 11.5f, 0.12f);
}

void MenuLook::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int,
                                                     int& idealWidth, int& idealHeight, const juce::PopupMenu::Options&)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }

    idealHeight = 21;
    // Measured in upper case to match the capitals drawn. A text 60.4 wide gives 60 + 90 = 150;
    // the row's two 9-unit insets use 18 of the 90, leaving 72 spare.
    idealWidth = (int) std::nearbyint (getPopupMenuFont().getStringWidthFloat (text.toUpperCase())) + 90;
}

int MenuLook::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&)
{
    return 10;
}

TooltipLook::TooltipLook()
{
    setTooltipColours (*this);
}
} // namespace velk
