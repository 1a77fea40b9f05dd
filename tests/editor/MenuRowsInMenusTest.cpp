// Menu rows as the user meets them in the shown menus: the help line a row shows
// when the pointer rests on it, and every row's text starting at the same x.

#include "MenuRig.h"

#include "online/JobRunner.h"
#include "support/HeadlessWindow.h"
#include "support/HostedPlugin.h"
#include "ui/look/Theme.h"

#include <map>

namespace kalvex::test
{
namespace
{
class MenuRowsInMenus : public MenuEditorRig
{
protected:
    ~MenuRowsInMenus() override { velk::online::stopAllJobs(); }

    void bind (int cc, const juce::String& id)
    {
        juce::ValueTree state ("MIDI");
        state.appendChild (juce::ValueTree ("CC").setProperty ("cc", cc, nullptr).setProperty ("param", id, nullptr), nullptr);
        platform().midiLearn().loadState (state);
    }

    /** The row with that text in the menu or, searched in order, its sub-menus. */
    static juce::PopupMenu::Item findRow (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return it.getItem();

        ADD_FAILURE() << "no row " << text;
        return juce::PopupMenu::Item();
    }
};

/** A window that stands for the menu window around one row: always focused, in the
    menu look, the row filling it as in a menu. */
struct RowHost : HeadlessWindow
{
    RowHost (velk::TipRow& r, juce::LookAndFeel& look) : row (r)
    {
        setLookAndFeel (&look);
        addAndMakeVisible (row);
        show ({ 300, 200, 260, 21 });
        row.setBounds (getLocalBounds());
    }

    ~RowHost() override
    {
        removeChildComponent (&row);
        setLookAndFeel (nullptr);
    }

    velk::TipRow& row;
};

juce::MouseEvent hoverAt (juce::Component& target, juce::Point<float> at)
{
    return mouseAt (target, at, 0);
}

TEST_F (MenuRowsInMenus, ARowShowsItsHelpLineWhenThePointerRestsOnIt)
{
    bind (74, "a50");

    struct Case { const char* menu; const char* row; };
    const Case cases[] { { "main", "Tooltips" }, { "main", "Learn" }, { "main", "MIDI learn" }, { "control", "Tight" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        const auto menu = juce::String (c.menu) == "main" ? editor->buildMainMenu() : editor->buildControlMenu ("a50");
        const auto item = findRow (menu, c.row);
        auto* row = dynamic_cast<velk::TipRow*> (item.customComponent.get());
        ASSERT_NE (row, nullptr);
        ASSERT_TRUE (row->getTooltip().isNotEmpty());

        RowHost host (*row, editor->getMenuLook());
        const juce::Point<float> pointer (60.0f, 10.0f);
        row->mouseEnter (hoverAt (*row, pointer));

        pump (velk::TipRow::helpLineDelayMs / 2);
        EXPECT_EQ (row->getHelpLineWindow(), nullptr) << "not before the pointer has rested";

        ASSERT_TRUE (waitFor ([row] { return row->getHelpLineWindow() != nullptr; }, 3000));
        auto* line = row->getHelpLineWindow();
        EXPECT_TRUE (line->isOnDesktop());
        EXPECT_TRUE (line->isVisible());

        // Beside the pointer, not over the row's text.
        const auto at = row->localPointToGlobal (pointer).roundToInt();
        const auto bounds = line->getScreenBounds();
        EXPECT_LE (std::abs (bounds.getY() - at.y), 40) << bounds.toString() << " pointer " << at.toString();
        EXPECT_LE (std::abs (bounds.getX() - at.x), 60) << bounds.toString() << " pointer " << at.toString();

        // It reads the help line, dark on the tooltip's parchment.
        const auto picture = renderComponent (*line);
        savePicture (picture, juce::String ("help-line-") + c.row + ".png");
        const auto paper = picture.getPixelAt (1, 1);
        EXPECT_LE (std::abs (paper.getRed() - velk::theme::parchment.getRed()) + std::abs (paper.getGreen() - velk::theme::parchment.getGreen())
                       + std::abs (paper.getBlue() - velk::theme::parchment.getBlue()), 3) << paper.toDisplayString (true);
        int ink = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                ink += picture.getPixelAt (x, y).getBrightness() < 0.35f ? 1 : 0;
        EXPECT_GT (ink, 20 * row->getTooltip().length() / 4) << "text is drawn";
        EXPECT_GE (line->getWidth(), 100);

        // Moving off the row, pressing or scrolling takes it away.
        row->mouseExit (hoverAt (*row, { 300.0f, 10.0f }));
        EXPECT_EQ (row->getHelpLineWindow(), nullptr);

        row->mouseEnter (hoverAt (*row, pointer));
        ASSERT_TRUE (waitFor ([row] { return row->getHelpLineWindow() != nullptr; }, 3000));
        row->mouseDown (mouseAt (*row, pointer));
        EXPECT_EQ (row->getHelpLineWindow(), nullptr);
    }
}

TEST_F (MenuRowsInMenus, HelpLinesFollowTheTooltipsSettingAndGoWithTheMenu)
{
    editor->setTooltipsSetting (false);

    auto menu = editor->buildMainMenu();
    const auto item = findRow (menu, "Check now");
    auto* row = dynamic_cast<velk::TipRow*> (item.customComponent.get());
    ASSERT_NE (row, nullptr);

    {
        RowHost host (*row, editor->getMenuLook());
        row->mouseEnter (hoverAt (*row, { 40.0f, 10.0f }));
        pump (velk::TipRow::helpLineDelayMs * 2);
        EXPECT_EQ (row->getHelpLineWindow(), nullptr) << "tooltips are off";

        editor->setTooltipsSetting (true);
        row->mouseEnter (hoverAt (*row, { 40.0f, 10.0f }));
        ASSERT_TRUE (waitFor ([row] { return row->getHelpLineWindow() != nullptr; }, 3000));
    }

    // The menu closing (the row leaving its window) takes the help line with it.
    EXPECT_EQ (row->getHelpLineWindow(), nullptr);

    // Only one help line at a time: resting on another row hides the first one's.
    auto* other = dynamic_cast<velk::TipRow*> (findRow (menu, "User manual").customComponent.get());
    ASSERT_NE (other, nullptr);
    RowHost host (*row, editor->getMenuLook());
    RowHost otherHost (*other, editor->getMenuLook());
    row->mouseEnter (hoverAt (*row, { 40.0f, 10.0f }));
    ASSERT_TRUE (waitFor ([row] { return row->getHelpLineWindow() != nullptr; }, 3000));
    other->mouseEnter (hoverAt (*other, { 40.0f, 10.0f }));
    EXPECT_EQ (row->getHelpLineWindow(), nullptr);
}

/** The x of the first text column of each row of a shown menu window: the leftmost
    column holding a light text pixel, per row (rows without light text are left out). */
std::map<juce::String, int> textStarts (juce::Component& window)
{
    const auto picture = renderComponent (window);
    std::map<juce::String, int> starts;

    for (auto* row : window.getChildren())
    {
        const auto b = row->getBounds().getIntersection (window.getLocalBounds());
        int first = -1;

        for (int x = b.getX(); x < b.getRight() && first < 0; ++x)
            for (int y = b.getY(); y < b.getBottom(); ++y)
            {
                const auto c = picture.getPixelAt (x, y);
                if (c.getAlpha() > 200 && juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) >= 150)
                {
                    first = x;
                    break;
                }
            }

        if (first >= 0)
            starts["y" + juce::String (row->getY())] = first;
    }

    return starts;
}

TEST_F (MenuRowsInMenus, EveryRowOfAMenuStartsItsTextAtTheSameX)
{
    editor->setVisible (true);
    editor->addToDesktop (0);
    pump();

    bind (74, "a50");
    platform().midiLearn().startLearn ("drive");

    struct Case { const char* name; juce::PopupMenu menu; size_t rowsWithText; };
    const Case cases[] {
        // Learn (with a help line), Cancel learn (plain), Forget CC 74 (help line), Clear all (plain).
        { "midi-learn", subMenuOf (editor->buildMainMenu(), "MIDI learn"), 4 },
        // Rows with help lines, the SOUND header and plain rows.
        { "main", editor->buildMainMenu(), 20 },
        // The header, plain rows, the shape rows with help lines.
        { "control", editor->buildControlMenu ("a50"), 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto menu = c.menu;
        menu.setLookAndFeel (&editor->getMenuLook());
        // Looked at before the message loop runs (see the main menu's test).
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editor->getTopBar().getMenuKey()).withMinimumWidth (236));
        auto* window = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (window, nullptr);

        savePicture (renderComponent (*window), juce::String ("rows-") + c.name + ".png");
        const auto starts = textStarts (*window);
        EXPECT_GE (starts.size(), c.rowsWithText);

        int lo = 100000, hi = -1;
        for (const auto& [row, x] : starts)
        {
            lo = juce::jmin (lo, x);
            hi = juce::jmax (hi, x);
        }

        std::string all;
        for (const auto& [row, x] : starts)
            all += (row + ": " + juce::String (x) + "; ").toStdString();
        EXPECT_LE (hi - lo, 2) << all;

        juce::PopupMenu::dismissAllActiveMenus();
        pump();
    }

    editor->removeFromDesktop();
}
} // namespace
} // namespace kalvex::test
