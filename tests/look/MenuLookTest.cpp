/*
 * Checks menu painting by pixels and by numbers. Rows are built with menuItem, subMenuItem or
 * withTip, painted by MenuLook into a transparent image, and then probed: fixed points for fills
 * and lines, ink counts for presence, scans of light pixels for the colour and place of text. The
 * look's methods are called directly, so no window is needed except at the end of the section
 * header test, which opens a real menu. The probe points assume rows of 21 pixels, separators of 9
 * and headers of 31, so a change of these sizes or of the row font affects several tests at once.
 */
#include "Ink.h"

#include "ui/look/Fonts.h"
#include "ui/look/LookAndFeels.h"
#include "ui/look/MenuRows.h"
#include "ui/look/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kalvex::test::inkCount;
using kalvex::test::render;

// Paints one row into an otherwise empty image, so the alpha read back is exactly what the look
// laid down, without a menu background beneath it.
juce::Image drawRow (velk::MenuLook& look, const juce::PopupMenu::Item& item, bool highlighted, int width = 200)
{
    return render (width, 21, [&] (juce::Graphics& g)
    {
        look.drawPopupMenuItemWithOptions (g, { 0, 0, width, 21 }, highlighted, item, juce::PopupMenu::Options());
    });
}

TEST (MenuLook, RowSizes)
{
    velk::MenuLook look;
    int w = 0, h = 0;

    // Empty text leaves only the fixed allowance of 90 pixels around the text. The 40 is a
    // standard height that the look is expected to ignore.
    look.getIdealPopupMenuItemSizeWithOptions ({}, false, 40, w, h, juce::PopupMenu::Options());
    EXPECT_EQ (w, 90);
    EXPECT_EQ (h, 21) << "whatever standard height JUCE passes";

    look.getIdealPopupMenuItemSizeWithOptions ({}, true, 40, w, h, juce::PopupMenu::Options());
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 9);

    look.getIdealPopupMenuItemSizeWithOptions ("Save preset as", false, -1, w, h, juce::PopupMenu::Options());
    // Measured in capitals, since the look widens the row for the upper-case text it draws.
    // Measuring the mixed-case string would give another width.
    const auto measured = velk::fonts::font (2, 11.5f, 0.12f).getStringWidthFloat ("SAVE PRESET AS");
    // The text width is rounded to a whole pixel before the 90 is added, so the expected value has
    // to round in the same way.
    EXPECT_EQ (w, (int) std::nearbyint (measured) + 90);
    EXPECT_EQ (h, 21);

    EXPECT_EQ (look.getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options()), 10);
}

TEST (MenuLook, SchemeAndMenuColours)
{
    velk::MenuLook look;
    EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId), velk::theme::night);
    EXPECT_EQ (look.findColour (juce::Slider::trackColourId).getARGB(), 0x99E4A43Cu);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xE6233D40u);
    // Alpha 0x0D is 13, the value the highlighted row shows in OnlyEnabledRowsLightUp.
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0x0DDCEBE4u);
    EXPECT_EQ (look.findColour (juce::PopupMenu::headerTextColourId), velk::theme::wheat);

    velk::TooltipLook tooltips;
    EXPECT_EQ (tooltips.findColour (juce::TooltipWindow::backgroundColourId), velk::theme::parchment);
    EXPECT_EQ (tooltips.findColour (juce::TooltipWindow::textColourId), velk::theme::soot);
    EXPECT_EQ (tooltips.findColour (juce::TooltipWindow::outlineColourId).getARGB(), 0u);
}

TEST (MenuLook, TickedRowShowsItsBarWhetherHighlightedOrNot)
{
    velk::MenuLook look;
    const auto ticked = velk::menuItem ("Stereo", {}, nullptr, true, true);

    for (bool highlighted : { false, true })
    {
        const auto row = drawRow (look, ticked, highlighted);
        EXPECT_EQ (row.getPixelAt (0, 10).getARGB(), velk::theme::gold.getARGB());
        EXPECT_EQ (row.getPixelAt (1, 3).getARGB(), velk::theme::gold.getARGB());
        // The point (150, 2) lies above the capitals and right of the short label, so it sees the
        // background alone. The fill has alpha 56; a highlight of alpha 13 over it would raise
        // that to about 66.
        EXPECT_EQ (row.getPixelAt (150, 2).getAlpha(), 56) << "dark fill only, no highlight on top";
    }
}

TEST (MenuLook, OnlyEnabledRowsLightUp)
{
    velk::MenuLook look;
    const auto enabled = velk::menuItem ("Copy", {}, nullptr);
    const auto disabled = velk::menuItem ("Copy", {}, nullptr, false);

    EXPECT_EQ (drawRow (look, enabled, false).getPixelAt (150, 2).getAlpha(), 0);
    EXPECT_EQ (drawRow (look, enabled, true).getPixelAt (150, 2).getAlpha(), 13);
    // Highlighting is asked for here as well, but the disabled state wins and nothing is filled.
    EXPECT_EQ (drawRow (look, disabled, true).getPixelAt (150, 2).getAlpha(), 0);

    // the disabled text is dim
    const auto bright = drawRow (look, enabled, false), dim = drawRow (look, disabled, false);
    EXPECT_GT (inkCount (bright, 160), 0);
    // Two thresholds are needed: no pixel above 160 shows that the text is dimmed, while some
    // above 10 show that it is still drawn.
    EXPECT_EQ (inkCount (dim, 160), 0);
    EXPECT_GT (inkCount (dim, 10), 0);
}

TEST (MenuLook, SubMenuRowsShowAnArrowOnTheRight)
{
    velk::MenuLook look;
    juce::PopupMenu sizes;
    sizes.addItem ("100 %", nullptr);

    // Both rows carry the same label and no right-hand text, so any ink in the last 30 pixels can
    // only be the arrow.
    const auto arrowOnly = drawRow (look, velk::subMenuItem ("UI size", sizes), false);
    const auto plain = drawRow (look, velk::menuItem ("UI size", {}, nullptr), false);
    const juce::Rectangle<int> rightEnd (170, 0, 30, 21);
    // The arrow needs solid pixels (alpha above 100), whereas the plain row may not leave even a
    // faint trace (above 10).
    EXPECT_GT (inkCount (arrowOnly.getClippedImage (rightEnd), 100), 4);
    EXPECT_EQ (inkCount (plain.getClippedImage (rightEnd), 10), 0);

    // "ON ▸" is not exactly "ON": dimmed, unlike a plain "ON"
    const auto on = drawRow (look, velk::menuItem ("Tooltips", "ON", nullptr), false);
    const auto onSub = drawRow (look, velk::subMenuItem ("Tooltips", sizes, "ON"), false);
    // Returns the highest alpha, not a brightness, from x = 120 on, which keeps the label on the
    // left out of the result.
    const auto brightest = [] (const juce::Image& image)
    {
        int best = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 120; x < image.getWidth(); ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());
        return best;
    };
    EXPECT_GT (brightest (on), 250);
    EXPECT_LT (brightest (onSub), 200);
}

TEST (MenuLook, SeparatorIsADarkAndALightHairline)
{
    velk::MenuLook look;
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;

    const auto image = render (100, 9, [&] (juce::Graphics& g)
    {
        look.drawPopupMenuItemWithOptions (g, { 0, 0, 100, 9 }, false, separator, juce::PopupMenu::Options());
    });

    // Only the alphas are compared: 135 for the upper line at y = 4 and 18 for the lower at y = 5,
    // with nothing painted above them.
    EXPECT_EQ (image.getPixelAt (50, 4).getAlpha(), 135);
    EXPECT_EQ (image.getPixelAt (50, 5).getAlpha(), 18);
    EXPECT_EQ (image.getPixelAt (50, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (3, 4).getAlpha(), 0) << "inset by 6";
}

TEST (MenuRows, BuildersFillTheItem)
{
    int runs = 0;
    const auto item = velk::menuItem ("Load default", "Ctrl+D", [&] { ++runs; }, false, true);
    EXPECT_EQ (item.text, "Load default");
    // JUCE reports 0 when a menu is dismissed without a choice, so a row that works through its
    // action still needs an ID other than 0.
    EXPECT_EQ (item.itemID, -1);
    EXPECT_EQ (item.shortcutKeyDescription, "Ctrl+D");
    EXPECT_FALSE (item.isEnabled);
    EXPECT_TRUE (item.isTicked);
    // Called by hand, as isEnabled is only a flag for the menu and does not guard the action. The
    // count of 1 also shows that building the item did not run it.
    item.action();
    EXPECT_EQ (runs, 1);

    juce::PopupMenu sub;
    sub.addItem ("a", nullptr);
    sub.addItem ("b", nullptr);
    const auto parent = velk::subMenuItem ("Preamp", sub, "CLEAN");
    ASSERT_NE (parent.subMenu, nullptr);
    EXPECT_EQ (parent.subMenu->getNumItems(), 2);
    // The right-hand text travels in the shortcut field, for a submenu's current value ("CLEAN")
    // just as for a key such as "Ctrl+D".
    EXPECT_EQ (parent.shortcutKeyDescription, "CLEAN");
    EXPECT_TRUE (parent.isEnabled);
    EXPECT_FALSE (parent.isTicked);
}

TEST (MenuRows, TipRowCarriesTheHelpLineAndDrawsLikeAPlainRow)
{
    velk::MenuLook look;
    const auto item = velk::withTip (velk::menuItem ("Step", "ON", nullptr, true, true), "STEP help");
    // A plain pointer into the item, which keeps the row alive by reference count; "item" must
    // therefore outlive "row".
    auto* row = dynamic_cast<velk::TipRow*> (item.customComponent.get());
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getTooltip(), "STEP help");
    // A copy that still pointed to the row would form a reference cycle, and neither would be
    // freed.
    EXPECT_EQ (row->item.customComponent, nullptr) << "the row does not hold itself";
    EXPECT_EQ (row->item.text, "Step");
    EXPECT_TRUE (row->isTriggeredAutomatically());

    // Outside a menu window the row has no parent to take a look from, so it is set by hand before
    // the size and the painting are asked for.
    row->setLookAndFeel (&look);
    int w = 0, h = 0;
    row->getIdealSize (w, h);
    EXPECT_EQ (h, 21);

    row->setSize (200, 21);
    juce::Image viaRow (juce::Image::ARGB, 200, 21, true);
    {
        // The inner scope ends the Graphics context before any pixel is read.
        juce::Graphics g (viaRow);
        row->paint (g);
    }
    const auto direct = drawRow (look, velk::menuItem ("Step", "ON", nullptr, true, true), false);

    // Compares every line but only each third column, which still crosses the bar, the label and
    // the right-hand text.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 200; x += 3)
            ASSERT_EQ (viaRow.getPixelAt (x, y).getARGB(), direct.getPixelAt (x, y).getARGB()) << x << "," << y;

    // JUCE expects no component to use a look that is being destroyed. Detaching it here makes
    // that independent of the order in which the locals go.
    row->setLookAndFeel (nullptr);
}
} // namespace

namespace
{
/** The most opaque light pixel inside the box: the colour text is drawn in. */
juce::Colour textColourIn (const juce::Image& image, juce::Rectangle<int> box)
{
    // Starts as transparent black, which is also what comes back if the box holds no light pixel.
    juce::Colour best;

    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Brightness above 0.5 leaves out the dark fill and shadow. Of the rest the highest
            // alpha wins, because the pixels at a glyph's edge are only partly covered and would
            // give too weak a colour.
            if (c.getBrightness() > 0.5f && c.getAlpha() > best.getAlpha())
                best = c;
        }

    return best;
}

// Compares all four channels, alpha included. The tolerance takes up the rounding of 8-bit
// premultiplied pixels and glyph coverage just short of full.
bool near (juce::Colour actual, juce::Colour expected, int tolerance = 6)
{
    return std::abs ((int) actual.getRed() - (int) expected.getRed()) <= tolerance
        && std::abs ((int) actual.getGreen() - (int) expected.getGreen()) <= tolerance
        && std::abs ((int) actual.getBlue() - (int) expected.getBlue()) <= tolerance
        && std::abs ((int) actual.getAlpha() - (int) expected.getAlpha()) <= tolerance;
}

/** Rows that hold light (text, not shadow) pixels, left to right bounds of those pixels. */
juce::Rectangle<int> lightBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;
    bool any = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 100 && c.getBrightness() > 0.5f)
            {
                // The first match replaces the empty rectangle and later ones widen it: pixels (9,
                // 7) and (12, 5) give x 9, y 5, width 4, height 3. With no match the result stays
                // empty.
                bounds = any ? bounds.getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
                any = true;
            }

    return bounds;
}
} // namespace

TEST (MenuLook, TickedRowColoursAndBar)
{
    velk::MenuLook look;
    const auto ticked = drawRow (look, velk::menuItem ("Stereo", "ON", nullptr, true, true), false);
    const auto plain = drawRow (look, velk::menuItem ("Stereo", "OFF", nullptr, true, false), false);
    kalvex::test::saveForViewing (ticked, "menu-row-ticked");
    kalvex::test::saveForViewing (plain, "menu-row-plain");

    // A gold bar exactly two pixels wide, then the dark fill (black at alpha 56).
    for (int y : { 0, 10, 20 })
    {
        EXPECT_EQ (ticked.getPixelAt (0, y).getARGB(), velk::theme::gold.getARGB()) << y;
        EXPECT_EQ (ticked.getPixelAt (1, y).getARGB(), velk::theme::gold.getARGB()) << y;
        // The first pixel after the bar already shows the bare fill, so the bar has a hard edge
        // and is not blended into it.
        EXPECT_EQ (ticked.getPixelAt (2, y).getARGB(), 0x38000000u) << y;
        EXPECT_EQ (ticked.getPixelAt (199, y).getARGB(), 0x38000000u) << y;
    }

    // Text in wheat on a ticked row, in creamTint otherwise; "ON" on the right in wheat.
    const juce::Rectangle<int> left (9, 0, 80, 21), right (150, 0, 41, 21);
    EXPECT_TRUE (near (textColourIn (ticked, left), velk::theme::wheat)) << textColourIn (ticked, left).toDisplayString (true);
    EXPECT_TRUE (near (textColourIn (plain, left), velk::theme::creamTint)) << textColourIn (plain, left).toDisplayString (true);
    EXPECT_TRUE (near (textColourIn (ticked, right), velk::theme::wheat)) << textColourIn (ticked, right).toDisplayString (true);

    // Text and right-hand text stay 9 pixels inside the row (right of the bar).
    const auto text = lightBounds (ticked.getClippedImage ({ 2, 0, 198, 21 })).translated (2, 0);
    EXPECT_GE (text.getX(), 9);
    EXPECT_LE (text.getX(), 11);
    // getRight is the edge just past the last pixel, so 200 - 9 = 191 is the furthest allowed. The
    // lower limits leave room for the blank margin beside a glyph.
    EXPECT_LE (text.getRight(), 191);
    EXPECT_GE (text.getRight(), 188);
}

TEST (MenuLook, SectionHeaderIsSmallDimCapsInATallerRow)
{
    velk::MenuLook look;
    const auto header = render (200, 31, [&] (juce::Graphics& g)
    {
        look.drawPopupMenuSectionHeaderWithOptions (g, { 0, 0, 200, 31 }, "Presets", juce::PopupMenu::Options());
    });
    // The same word as an ordinary row, so that the two widths differ through the font alone.
    const auto item = drawRow (look, velk::menuItem ("Presets", {}, nullptr), false);
    kalvex::test::saveForViewing (header, "menu-section-header");

    // fogTint, upper case at size 9 (capitals about 6 pixels high against about 8 at
    // the rows' 11.5), 9 pixels in, centred in the row.
    EXPECT_TRUE (near (textColourIn (header, header.getBounds()), velk::theme::fogTint))
        << textColourIn (header, header.getBounds()).toDisplayString (true);

    const auto text = lightBounds (header), rowText = lightBounds (item);
    EXPECT_NEAR (text.getHeight(), 6, 1);
    EXPECT_NEAR (rowText.getHeight(), 8, 1);
    EXPECT_LT (text.getWidth(), rowText.getWidth());
    EXPECT_NEAR (text.getX(), 9, 1);
    // The middle of a 31-pixel row, 31 / 2 = 15 in whole numbers.
    EXPECT_NEAR (text.getCentreY(), 15, 1);

    // In a menu JUCE opens, the header row is 31 pixels high and the others 21.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display to open a menu on";

    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    menu.addSectionHeader ("Presets");
    menu.addItem (velk::menuItem ("Load", {}, [] {}));
    menu.addItem (velk::menuItem ("Save", {}, [] {}));
    // Returns without waiting for a choice; the dispatch loop below then handles 50 ms of messages
    // before the rows are measured.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 100, 100, 1, 1 }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    std::vector<int> heights;
    auto& desktop = juce::Desktop::getInstance();

    // Reads the rows as children of the top-level windows on show. Any other visible window with
    // children would add its own heights to the list and fail the comparison.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
            for (auto* row : window->getChildren())
                heights.push_back (row->getHeight());

    // The menu is closed and its messages are handled before the test returns, as "look" is a
    // local that the open window still uses.
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // Compared in child order, so the header has to come first, as it was added.
    EXPECT_EQ (heights, std::vector<int> ({ 31, 21, 21 }));
}
