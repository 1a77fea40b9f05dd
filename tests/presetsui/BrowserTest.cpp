// The browser driven through synthesised mouse and key events over a list of 30
// presets (26 factory, 4 user), with every callback recorded.

#include "UiRig.h"

#include "ui/presets/PresetBrowser.h"
#include "ui/look/SystemFaces.h"

using namespace kalvex::test;

namespace
{
using Item = velk::PresetBrowser::Item;

/** The callbacks' side: the list, the stored settings and every call made. */
struct Host
{
    // The counts in the tests follow from this: item 0 is the only "Init", the even numbers 2 to
    // 24 give 12 "Drums" and the odd ones 13 "Vocals". Every third item has the tag "kick". The
    // four user items have neither description nor tags.
    Host()
    {
        for (int i = 0; i < 26; ++i)
        {
            Item item;
            item.name = "Factory " + juce::String (i).paddedLeft ('0', 2);
            item.category = i == 0 ? "Init" : (i % 2 == 0 ? "Drums" : "Vocals");
            item.description = "Description " + juce::String (i);
            item.tags = { i % 3 == 0 ? "kick" : "air" };
            item.index = i;
            items.push_back (item);
        }

        for (int i = 0; i < 4; ++i)
        {
            Item item;
            item.isUser = true;
            item.name = "Mine " + juce::String (i);
            item.category = "User";
            item.index = i;
            items.push_back (item);
        }
    }

    // The callbacks hold a pointer to this Host, so it must outlive the browser that uses them.
    // They read the members when called, so a test can change "items", "current" or "keepOpen"
    // while a browser is open.
    velk::PresetBrowser::Callbacks callbacks (bool withKeepOpen = true)
    {
        velk::PresetBrowser::Callbacks c;
        c.items = [this] { return items; };
        c.extraCategories = { "Bass" };
        c.getFavourites = [this] { return favourites; };
        c.setFavourites = [this] (const juce::StringArray& keys) { favourites = keys; ++favouriteWrites; };
        c.currentKey = [this] { return current; };
        // Only records the key. "current" stays as it is, so loading does not move the current
        // preset in these tests.
        c.load = [this] (const Item& item) { loads.add (velk::PresetList::keyOf (item)); };
        c.getRecent = [this] { return recent; };
        c.close = [this] { ++closes; };
        c.getKeepOpen = [this] { return keepOpen; };
        // Left empty on request, since the browser shows its KEEP OPEN button only when this
        // callback is set.
        if (withKeepOpen)
            c.setKeepOpen = [this] (bool on) { keepOpen = on; };
        c.setHidden = [this] (const Item& item, bool hidden) { hides.add (item.name + (hidden ? " hide" : " show")); };
        // Empty functions are enough here: it is their presence that makes the row menu offer the
        // matching entries.
        c.editMeta = [] (const Item&) {};
        c.showInFolder = [] (const Item&) {};
        return c;
    }

    std::vector<Item> items;
    juce::StringArray favourites, recent, loads, hides;
    juce::String current;
    bool keepOpen = false;
    int closes = 0, favouriteWrites = 0;
};

class BrowserTest : public ::testing::Test
{
protected:
    /** A browser at the editor's size (8 rows). */
    velk::PresetBrowser& open (bool withKeepOpen = true)
    {
        // Replaces any earlier browser, so a reference from a previous open() is no longer valid
        // after this call.
        browser = std::make_unique<velk::PresetBrowser> (host.callbacks (withKeepOpen));
        browser->setBounds (0, 0, 1180, 560);
        return *browser;
    }

    // Rows start at y 140 and are 40 apart, and 19 is half of their drawn height of 38. Row 3, for
    // example, gives 140 + 120 + 19 = 279. The number counts drawn rows, not items, so it shifts
    // with scrolling.
    static juce::Point<float> rowPoint (int drawnRow) { return { 600.0f, 140.0f + 40.0f * (float) drawnRow + 19.0f }; }
    static juce::Point<float> starPoint (int drawnRow) { return { 275.0f, 140.0f + 40.0f * (float) drawnRow + 19.0f }; }

    juce::Point<float> chipPoint (const juce::String& chip) const
    {
        const auto i = browser->getList().getChips().indexOf (chip);
        EXPECT_GE (i, 0) << chip;
        return browser->chipBounds (i).toFloat().getCentre();
    }

    // Finds a button by its text among the direct children. A missing one is recorded as a
    // failure, and a spare button is returned so that the caller still has something valid to use.
    juce::Button& button (const juce::String& label)
    {
        for (auto* child : browser->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == label)
                return *b;

        ADD_FAILURE() << "no button " << label;
        static juce::TextButton none;
        return none;
    }

    void press (const juce::String& label)
    {
        // The click is posted as a message and takes effect only while messages are pumped.
        button (label).triggerClick();
        pump (20);
    }

    // Gives every item that passes the filters, including those scrolled out of sight: with 8 rows
    // on screen it still returns 30.
    juce::StringArray visibleNames() const
    {
        juce::StringArray names;
        for (const auto* i : browser->visibleItems())
            names.add (i->name);
        return names;
    }

    // Declared before the browser, so it is destroyed after it and the callbacks never outlive
    // what they point to.
    Host host;
    std::unique_ptr<velk::PresetBrowser> browser;
};

TEST_F (BrowserTest, OpensWithTheCurrentPresetInTheThirdRow)
{
    struct Case { int index; int firstRow; };
    // The first row is the index less 2, held between 0 and 30 - 8 = 22. So 10 gives 8, 1 would
    // give -1 and becomes 0, and 29 would give 27 and becomes 22.
    for (const auto c : { Case { 10, 8 }, Case { 1, 0 }, Case { 29, 22 } })
    {
        host.current = velk::PresetList::keyOf (host.items[(size_t) c.index]);
        auto& b = open();
        EXPECT_EQ (b.rowsVisible(), 8);
        EXPECT_EQ (b.getList().getSelectedKey(), host.current);
        EXPECT_EQ (b.getFirstRow(), c.firstRow) << "current at " << c.index;
    }

    EXPECT_TRUE (button ("LOAD").isEnabled());
    EXPECT_TRUE (button ("DELETE").isEnabled()) << "the current preset is a user preset";
    host.current = "F:Factory 03";
    open();
    EXPECT_FALSE (button ("DELETE").isEnabled()) << "factory presets cannot be deleted";
    EXPECT_TRUE (button ("KEEP OPEN").isVisible());

    host.current = "";
    open (false);
    EXPECT_FALSE (button ("LOAD").isEnabled()) << "nothing selected";
    EXPECT_FALSE (button ("KEEP OPEN").isVisible()) << "no setKeepOpen, no KEEP OPEN";
}

TEST_F (BrowserTest, ChipsSearchAndTogglesFilterTheList)
{
    auto& b = open();
    // "Bass" is there through extraCategories although no item uses it, while "Init" gets no chip
    // although an item has that category.
    EXPECT_EQ (b.getList().getChips(), juce::StringArray ({ "All", "Favourites", "Recent", "Bass", "Vocals", "Drums", "User" }));

    click (b, chipPoint ("Drums"));
    EXPECT_EQ (b.getList().getCurrentChip(), "Drums");
    EXPECT_EQ (visibleNames().size(), 12);

    // The chip and the search apply together. Tag "kick" needs a multiple of 3 and "Drums" an even
    // number, which leaves the multiples of 6; item 0 fits both, but its category is "Init".
    b.getSearchBox().setText ("KICK", true);
    const auto kicks = visibleNames();
    EXPECT_EQ (kicks, juce::StringArray ({ "Factory 06", "Factory 12", "Factory 18", "Factory 24" })) << "search ignores case";
    EXPECT_EQ (b.chipCount ("Drums"), 12) << "counts ignore the search";

    b.getSearchBox().setText ({}, true);
    click (b, chipPoint ("All"));
    EXPECT_EQ (visibleNames().size(), 30);

    // With both kinds shown, USER hides the user presets; then FACTORY cannot hide
    // the factory ones too, and USER shows both again.
    press ("USER");
    EXPECT_FALSE (b.getList().isShowingUser());
    EXPECT_EQ (visibleNames().size(), 26);
    press ("FACTORY");
    // At least one kind has to stay on: with the user presets already hidden, pressing FACTORY
    // changes nothing.
    EXPECT_TRUE (b.getList().isShowingFactory());
    EXPECT_FALSE (b.getList().isShowingUser());
    EXPECT_EQ (b.chipCount ("All"), 30) << "counts ignore the toggles";
    press ("USER");
    EXPECT_TRUE (b.getList().isShowingFactory() && b.getList().isShowingUser());

    // The search text resets the scroll position.
    for (int i = 0; i < 5; ++i)
        wheel (b, 0.0f, -1.0f);
    // One full wheel step moves one row, so five steps end at row 5.
    EXPECT_EQ (b.getFirstRow(), 5);
    b.getSearchBox().setText ("Factory", true);
    pump();
    EXPECT_EQ (b.getFirstRow(), 0);
}

TEST_F (BrowserTest, Keyboard)
{
    auto& b = open();
    EXPECT_EQ (b.getList().getSelectedKey(), "");

    EXPECT_TRUE (key (b, juce::KeyPress::downKey));
    EXPECT_EQ (b.getList().getSelectedKey(), "F:Factory 00") << "no selection: Down selects the first visible item";
    EXPECT_TRUE (key (b, juce::KeyPress::upKey));
    EXPECT_EQ (b.getList().getSelectedKey(), "F:Factory 00") << "Up on the first stays";
    EXPECT_TRUE (host.loads.isEmpty()) << "keep-open off: arrows only select";
    // False means that the key was not used, so JUCE can offer it to another component. An arrow
    // with Shift held is not the browser's.
    EXPECT_FALSE (key (b, juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier));

    // Set in the host while the browser is open: the setting is read at each key press and not
    // kept from the time of opening.
    host.keepOpen = true;
    for (int i = 0; i < 9; ++i)
        key (b, juce::KeyPress::downKey);
    EXPECT_EQ (b.getList().getSelectedKey(), "F:Factory 09");
    EXPECT_EQ (host.loads.size(), 9) << "keep-open on: each step loads";
    // Row 9 has just come in at the bottom: the eight rows then run from 2 to 9. Scrolling moves
    // only as far as it needs to.
    EXPECT_EQ (b.getFirstRow(), 2) << "the selection is scrolled into view";

    // Return loads and closes even though keep-open is on; that setting only affects the arrows
    // and single clicks.
    EXPECT_TRUE (key (b, juce::KeyPress::returnKey));
    EXPECT_EQ (host.loads[host.loads.size() - 1], "F:Factory 09");
    EXPECT_EQ (host.closes, 1);

    EXPECT_TRUE (key (b, juce::KeyPress::escapeKey));
    EXPECT_EQ (host.closes, 2);
    EXPECT_FALSE (key (b, juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier));

    // Return with no selected preset loads nothing but closes; an empty list ignores it.
    b.setSelectedKey ("F:Nothing");
    const auto loads = host.loads.size();
    EXPECT_TRUE (key (b, juce::KeyPress::returnKey));
    EXPECT_EQ (host.loads.size(), loads);
    EXPECT_EQ (host.closes, 3);

    b.getSearchBox().setText ("no such preset", true);
    EXPECT_FALSE (key (b, juce::KeyPress::returnKey));
    EXPECT_FALSE (key (b, juce::KeyPress::downKey));
}

TEST_F (BrowserTest, ClicksLoadCloseAndToggleFavourites)
{
    auto& b = open();

    // No scrolling has taken place, so drawn row 3 is also item 3.
    click (b, rowPoint (3));
    EXPECT_EQ (b.getList().getSelectedKey(), "F:Factory 03");
    EXPECT_EQ (host.loads, juce::StringArray ({ "F:Factory 03" }));
    EXPECT_EQ (host.closes, 1) << "keep-open off: a click loads and closes";

    press ("KEEP OPEN");
    EXPECT_TRUE (host.keepOpen);
    click (b, rowPoint (4));
    EXPECT_EQ (host.loads.size(), 2);
    EXPECT_EQ (host.closes, 1) << "keep-open on: the list stays";
    // Loads once, not once for each click: the total below is 3, from rows 3, 4 and 5.
    doubleClick (b, rowPoint (5));
    EXPECT_EQ (host.closes, 2) << "keep-open on: a double click closes";

    // The star toggles a favourite and neither selects nor loads.
    const auto selected = b.getList().getSelectedKey();
    click (b, starPoint (1));
    EXPECT_EQ (host.favourites, juce::StringArray ({ "F:Factory 01" }));
    EXPECT_EQ (b.getList().getSelectedKey(), selected);
    EXPECT_EQ (host.loads.size(), 3);
    click (b, starPoint (1));
    EXPECT_TRUE (host.favourites.isEmpty());
    // One write for adding and one for removing; each toggle is stored at once.
    EXPECT_EQ (host.favouriteWrites, 2);

    // Between rows and beside the list nothing happens.
    click (b, { 600.0f, 178.5f });
    // This point is level with row 0 but to the right of where the rows end. The click before it
    // falls at y 178.5, in the gap of 2 units between row 0, which ends at 178, and row 1, which
    // starts at 180.
    click (b, { 1160.0f, rowPoint (0).y });
    EXPECT_EQ (host.loads.size(), 3);

    // A right click selects without loading (its menu opens asynchronously).
    click (b, rowPoint (7), true);
    EXPECT_EQ (b.getList().getSelectedKey(), "F:Factory 07");
    EXPECT_EQ (host.loads.size(), 3);
    // Closes the menu that the right click opened, so that it cannot catch the events that follow.
    juce::PopupMenu::dismissAllActiveMenus();
    pump (20);

    // LOAD loads the selection and closes, whatever keep-open says.
    press ("LOAD");
    EXPECT_EQ (host.loads[host.loads.size() - 1], "F:Factory 07");
    // The three closes are the first click, the double click and this LOAD; keep-open has been on
    // since the second click.
    EXPECT_EQ (host.closes, 3);
}

TEST_F (BrowserTest, WheelHoverAndTooltip)
{
    auto& b = open();

    wheel (b, 0.0f, -0.5f);
    // Half a wheel step still moves a whole row, so small movements are not lost.
    EXPECT_EQ (b.getFirstRow(), 1);
    wheel (b, 0.7f, 0.0f);
    EXPECT_EQ (b.getFirstRow(), 0) << "a horizontal wheel scrolls up";
    for (int i = 0; i < 40; ++i)
        wheel (b, 0.0f, -1.0f);
    // Forty steps would go past the end; the first row stops at 30 - 8 = 22, where the last page
    // is full.
    EXPECT_EQ (b.getFirstRow(), 22) << "30 items, 8 rows";

    move (b, rowPoint (2));
    // With row 22 at the top, drawn row 2 is item 24, so the tooltip has to take the scroll
    // position into account.
    EXPECT_EQ (b.getTooltip(), "Description 24");
    move (b, { 100.0f, 20.0f });
    EXPECT_EQ (b.getTooltip(), "");
}

TEST_F (BrowserTest, TheScrollBarDragsAndPages)
{
    // A long list: 2070 presets, 8 rows.
    for (int i = 0; i < 2040; ++i)
    {
        Item item;
        item.isUser = true;
        item.name = "Long " + juce::String (i).paddedLeft ('0', 4);
        item.category = "User";
        // Continues after the four user items of the Host, which have the indices 0 to 3.
        item.index = 4 + i;
        host.items.push_back (item);
    }

    auto& b = open();
    const auto n = (int) b.visibleItems().size();
    ASSERT_EQ (n, 2070);
    // The highest first row is 2070 - 8 = 2062, where the last eight items fill the list.
    const auto last = n - 8;
    ASSERT_EQ (b.getFirstRow(), 0);

    const auto thumb = b.scrollThumb();
    ASSERT_FALSE (thumb.isEmpty());
    const auto trackTop = 140.0f, trackBottom = 140.0f + 8 * 40.0f;
    const auto x = thumb.getCentreX();
    // Holding the thumb at its centre makes the pointer's y equal to the expected centre of the
    // thumb during the drag.
    const auto grab = thumb.getCentre();

    // Press on the thumb and drag it: the list follows the thumb, the thumb the pointer.
    b.mouseDown (mouseEvent (b, grab));
    const auto dragTo = [&] (float y) { b.mouseDrag (mouseEvent (b, { x, y })); };

    // The thumb can travel the track's 320 units less its own height. Half of that travel stands
    // for half of 2062, so about row 1031 is expected, with two rows allowed for rounding.
    dragTo (grab.y + (trackBottom - trackTop - thumb.getHeight()) * 0.5f);
    EXPECT_NEAR (b.getFirstRow(), last / 2, 2);
    EXPECT_NEAR (b.scrollThumb().getCentreY(), grab.y + (trackBottom - trackTop - thumb.getHeight()) * 0.5f, 1.0f);

    // The pointer goes well beyond the track; both the row and the thumb must stop at the end. The
    // drag to the other side stops at row 0 in the same way.
    dragTo (trackBottom + 200.0f);
    EXPECT_EQ (b.getFirstRow(), last) << "the last rows, in one drag";
    EXPECT_NEAR (b.scrollThumb().getBottom(), trackBottom, 0.5f);

    dragTo (trackTop - 200.0f);
    EXPECT_EQ (b.getFirstRow(), 0);

    dragTo (grab.y + 100.0f);
    // The row depends on the height of the thumb, so it is noted here rather than worked out, and
    // serves as the reference for the paging below.
    const auto dropped = b.getFirstRow();
    EXPECT_GT (dropped, 0);
    b.mouseUp (mouseEvent (b, { x, grab.y + 100.0f }));

    // After the release a drag moves nothing.
    dragTo (trackBottom);
    EXPECT_EQ (b.getFirstRow(), dropped);

    // A press on the track pages: below the thumb down a page, above it up a page.
    const auto below = b.scrollThumb().getBottom() + 10.0f;
    b.mouseDown (mouseEvent (b, { x, below }));
    b.mouseUp (mouseEvent (b, { x, below }));
    EXPECT_EQ (b.getFirstRow(), dropped + 8);

    // The thumb is asked for again because paging has moved it; the earlier position would no
    // longer be just above it.
    const auto above = b.scrollThumb().getY() - 10.0f;
    b.mouseDown (mouseEvent (b, { x, above }));
    b.mouseUp (mouseEvent (b, { x, above }));
    EXPECT_EQ (b.getFirstRow(), dropped);

    // The bar is worked with a pointer a few units beside it too, and never loads or selects.
    b.mouseDown (mouseEvent (b, { x + 5.0f, b.scrollThumb().getCentreY() }));
    b.mouseDrag (mouseEvent (b, { x + 5.0f, trackBottom + 50.0f }));
    b.mouseUp (mouseEvent (b, { x + 5.0f, trackBottom + 50.0f }));
    EXPECT_EQ (b.getFirstRow(), last);
    EXPECT_TRUE (host.loads.isEmpty());
    EXPECT_EQ (host.closes, 0);

    savePng (b.createComponentSnapshot (b.getLocalBounds()), "browser_scrolled_to_the_end");
}

TEST_F (BrowserTest, NamesInOtherScriptsRead)
{
    const auto low = juce::String::fromUTF8 ("\xe4\xbd\x8e"), sound = juce::String::fromUTF8 ("\xe9\x9f\xb3");
    // Both characters need a glyph. With only one of them, or none, the picture would show boxes
    // and the comparison below would prove nothing.
    if (! velk::fonts::systemFaceFor (low[0]) || ! velk::fonts::systemFaceFor (sound[0]))
        GTEST_SKIP() << "no system face has a glyph for these characters (fonts-noto-cjk or fonts-wqy-zenhei has)";

    // The first row's name cell, with the name in one order and then the other: real
    // glyphs change places, missing-glyph boxes would look the same.
    const auto nameCell = [&] (const juce::String& name)
    {
        host.items[0].name = name;
        auto& b = open();
        // Clears the selection so that a highlight behind the row cannot be counted as bright
        // pixels.
        b.setSelectedKey ({});
        const auto picture = b.createComponentSnapshot (b.getLocalBounds());
        return picture.getClippedImage ({ 300, 140, 200, 38 });
    };

    const auto lowSound = nameCell (low + sound);
    // Has to come before the second nameCell() call, which replaces the browser; at this point it
    // still shows the first order.
    savePng (browser->createComponentSnapshot (browser->getLocalBounds()), "browser_name_in_another_script");
    const auto soundLow = nameCell (sound + low);

    int differing = 0, ink = 0;
    for (int y = 0; y < lowSound.getHeight(); ++y)
        for (int x = 0; x < lowSound.getWidth(); ++x)
        {
            const auto p = lowSound.getPixelAt (x, y), q = soundLow.getPixelAt (x, y);
            // The text is lighter than the row behind it, so a pixel brighter than 0.6 counts as
            // part of a glyph.
            ink += p.getBrightness() > 0.6f ? 1 : 0;
            differing += std::abs (p.getBrightness() - q.getBrightness()) > 0.3f ? 1 : 0;
        }

    // Requires that something was drawn at all. Without it, two blank cells would have no ink and
    // only the second check would be left to notice.
    EXPECT_GT (ink, 60);
    // Asks for a third of the glyph pixels rather than for any difference, so that slight changes
    // at the edges are not enough to pass.
    EXPECT_GT (differing, ink / 3);
}

TEST_F (BrowserTest, RowMenus)
{
    auto& b = open();

    // Flattens a menu to its texts, with "--" for a separator. The first text is the preset's
    // name, which heads the menu.
    const auto entries = [] (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator ? "--" : it.getItem().text);
        return texts;
    };

    // Item 26 is the first user preset. It can be edited, renamed and deleted but not hidden,
    // while the factory row below can only be hidden.
    EXPECT_EQ (entries (b.rowMenu (host.items[26])),
               juce::StringArray ({ "Mine 0", "Load", "Add to favourites", "--", "Edit category / tags...", "Rename...",
                                    "Delete...", "Show in folder" }));
    EXPECT_EQ (entries (b.rowMenu (host.items[5])), juce::StringArray ({ "Factory 05", "Load", "Add to favourites", "--", "Hide" }));
    EXPECT_EQ (entries (b.rowMenu (host.items[0])), juce::StringArray ({ "Factory 00", "Load", "Add to favourites" }))
        << "\"Init\" cannot be hidden";

    auto hidden = host.items[5];
    hidden.hidden = true;
    // Goes through the host's favourites, so the next menu reads "Remove from favourites". The
    // hidden flag is set on a copy and leaves the host's item as it was.
    b.toggleFavourite (hidden);
    EXPECT_EQ (entries (b.rowMenu (hidden)), juce::StringArray ({ "Factory 05", "Load", "Remove from favourites", "--", "Unhide" }));

    // Each entry carries its own action.
    EXPECT_TRUE (choose (b.rowMenu (host.items[5]), "Hide"));
    EXPECT_EQ (host.hides, juce::StringArray ({ "Factory 05 hide" }));

    EXPECT_TRUE (choose (b.rowMenu (host.items[6]), "Load"));
    EXPECT_EQ (host.loads, juce::StringArray ({ "F:Factory 06" }));
    EXPECT_EQ (host.closes, 0) << "loading from the menu keeps the list open";

    // Without the optional callbacks their entries are gone.
    velk::PresetBrowser::Callbacks bare;
    // Only the list is supplied. Edit, Show in folder and Hide depend on their callbacks and
    // vanish, while Load, the favourites entry, Rename and Delete are offered without any.
    bare.items = [this] { return host.items; };
    velk::PresetBrowser plain (std::move (bare));
    EXPECT_EQ (entries (plain.rowMenu (host.items[27])),
               juce::StringArray ({ "Mine 1", "Load", "Add to favourites", "--", "Rename...", "Delete..." }));
    EXPECT_EQ (entries (plain.rowMenu (host.items[5])), juce::StringArray ({ "Factory 05", "Load", "Add to favourites" }));
}

TEST_F (BrowserTest, RefreshKeepsTheSelectionAndFallsBackToAll)
{
    host.current = "U:Mine 2";
    auto& b = open();
    click (b, chipPoint ("User"));

    // Keeps the 26 factory items. The browser still holds its old list until refresh() asks for
    // the items again.
    host.items.resize (26); // every user preset gone
    b.refresh();
    EXPECT_EQ (b.getList().getCurrentChip(), "User") << "\"User\" is always a chip";
    EXPECT_EQ (b.getList().getSelectedKey(), "U:Mine 2") << "the key stays";
    // A kept key without an item is a valid state: the buttons that need a preset are disabled,
    // and the selection would work again if the preset came back.
    EXPECT_EQ (b.getList().selectedItem(), nullptr);
    EXPECT_FALSE (button ("LOAD").isEnabled());
    EXPECT_FALSE (button ("DELETE").isEnabled());

    click (b, chipPoint ("Vocals"));
    // Moves all of them to "Drums", so the chip chosen just before has neither an item nor an
    // extra category to keep it, unlike "User" above.
    for (auto& item : host.items)
        if (item.category == "Vocals")
            item.category = "Drums";
    b.refresh();
    EXPECT_EQ (b.getList().getCurrentChip(), "All") << "the chip's last preset went";
}
} // namespace
