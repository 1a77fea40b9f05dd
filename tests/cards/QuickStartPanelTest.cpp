// The quick-start chooser: tiles from the flagged factory presets, selection,
// keyboard and mouse, START and BROWSE ALL, the start-up toggle and its setting.

#include "CardsSupport.h"

#include "core/factory/FactoryPresets.h"
#include "core/settings/Settings.h"
#include "ui/editor/EmbeddedSvg.h"
#include "ui/editor/QuickStartPanel.h"

#include <gtest/gtest.h>

namespace
{
using vindral::ui::QuickStartPanel;
using namespace kalvex::test;

// Each summary is derived from the name passed in, so a test can tell whether a tile got the
// summary of its own preset.
std::vector<QuickStartPanel::Tile> sixTiles()
{
    return vindral::ui::quickStartTiles ([] (const juce::String& name) { return "summary of " + name; });
}

/** A panel whose callbacks count what they are asked. */
struct Chooser
{
    // The callbacks capture `this`, so a Chooser has to stay where it was built; moving one would
    // leave the panel calling into the old object. Used as a temporary, it lives until the end of
    // the full expression, which is long enough to read a value from its panel.
    explicit Chooser (std::vector<QuickStartPanel::Tile> tiles = sixTiles(), int selected = 0, bool withStartupGetter = true)
    {
        QuickStartPanel::Callbacks callbacks;
        callbacks.pick = [this] (const juce::String& name) { picks.add (name); };
        callbacks.browseAll = [this] { ++browseAlls; };
        callbacks.close = [this] { ++closes; };
        // When skipped, the std::function stays empty, which is how a test gets a panel that has
        // no stored start-up choice to ask for.
        if (withStartupGetter)
            callbacks.getShowAtStartup = [this] { return showAtStartup; };
        callbacks.setShowAtStartup = [this] (bool on) { showAtStartup = on; };
        // The last argument is the wordmark drawing; null gives a panel without one, which is
        // enough for everything but the rendered picture.
        panel = std::make_unique<QuickStartPanel> (std::move (tiles), selected, std::move (callbacks), nullptr);
    }

    // Sends the key straight to the panel, without keyboard focus, and returns whether the panel
    // used it.
    bool key (int code, int mods = 0) { return panel->keyPressed (juce::KeyPress (code, juce::ModifierKeys (mods), 0)); }

    juce::StringArray picks;
    int browseAlls = 0, closes = 0;
    bool showAtStartup = false;
    // Declared last so that it is destroyed first: the counters its callbacks write to are still
    // alive while the panel goes down.
    std::unique_ptr<QuickStartPanel> panel;
};

// Walks the factory table independently and compares it position by position with what
// quickStartTiles returned, so both the choice of presets and their order are covered.
TEST (QuickStart, TilesAreTheFlaggedFactoryPresetsInTableOrder)
{
    const auto tiles = sixTiles();

    std::vector<const kalvex::FactoryPreset*> flagged;
    for (const auto& row : kalvex::factoryTable())
        if (row.quickStart)
            flagged.push_back (&row);

    // These two are assertions, not expectations, because the loop indexes `flagged` with the
    // tiles' index, and front() and back() need a non-empty list.
    ASSERT_EQ (tiles.size(), 6u);
    ASSERT_EQ (tiles.size(), flagged.size());
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        EXPECT_EQ (tiles[i].presetName, flagged[i]->name);
        EXPECT_EQ (tiles[i].title, flagged[i]->name.toUpperCase());
        EXPECT_EQ (tiles[i].description, flagged[i]->description);
        EXPECT_EQ (tiles[i].summary, "summary of " + flagged[i]->name);
    }
    // The comparison above would still hold if the table itself were reordered, since both lists
    // would move together; the literal first and last titles catch that.
    EXPECT_EQ (tiles.front().title, "VOCAL AIR");
    EXPECT_EQ (tiles.back().title, "MIX BUS SMILE");
}

// quickStartSelection returns 0 both for a match on the first tile and for no match, so the
// matching cases use names from further along the list.
TEST (QuickStart, TheCurrentPresetIsSelectedAndIndicesAreClamped)
{
    const auto tiles = sixTiles();
    EXPECT_EQ (vindral::ui::quickStartSelection (tiles, "Bass Round"), 3);
    // A match that ignored case would give 3 here, as on the line before.
    EXPECT_EQ (vindral::ui::quickStartSelection (tiles, "bass round"), 0) << "names match case-sensitively";
    EXPECT_EQ (vindral::ui::quickStartSelection (tiles, "Init"), 0);

    // The copy of tile 1 lands at index 6, so a search that stopped at the first match would
    // return 1 instead.
    auto twice = tiles;
    twice.push_back (tiles[1]);
    EXPECT_EQ (vindral::ui::quickStartSelection (twice, tiles[1].presetName), 6) << "the last tile of that name";

    struct Case { int given, expected; };
    // Six tiles have indices 0 to 5: 7 comes down to 5, -3 goes up to 0, and 2 passes through
    // unchanged.
    for (const auto c : { Case { 7, 5 }, Case { -3, 0 }, Case { 2, 2 } })
        EXPECT_EQ (Chooser (sixTiles(), c.given).panel->getSelected(), c.expected) << c.given;
    // With no tiles the highest index would be -1; the selection must still come out as 0, so code
    // that indexes with it has to check for an empty list first.
    EXPECT_EQ (Chooser (std::vector<QuickStartPanel::Tile> {}, 4).panel->getSelected(), 0);
}

// Left and right step by one through all six tiles, so 5 goes to 0 and 0 goes to 5. Up and down
// move by a row of three; with only two rows both land on the same tile, 1 to 4 either way, and 5
// down wraps to 2.
TEST (QuickStart, KeysMoveTheSelectionWithWrap)
{
    constexpr int none = 0, shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier,
                  alt = juce::ModifierKeys::altModifier;
    // `used` is the result of keyPressed. False makes JUCE offer the key to the parent component,
    // so modified arrows, Tab and letters have to give false and leave the selection alone.
    struct Case { int from, key, mods; bool used; int to; };
    const Case cases[] = {
        { 0, juce::KeyPress::rightKey, none, true, 1 },  { 5, juce::KeyPress::rightKey, none, true, 0 },
        { 0, juce::KeyPress::leftKey, none, true, 5 },   { 3, juce::KeyPress::leftKey, none, true, 2 },
        { 1, juce::KeyPress::upKey, none, true, 4 },     { 1, juce::KeyPress::downKey, none, true, 4 },
        { 4, juce::KeyPress::upKey, none, true, 1 },     { 5, juce::KeyPress::downKey, none, true, 2 },
        { 2, juce::KeyPress::rightKey, shift, false, 2 }, { 2, juce::KeyPress::leftKey, ctrl, false, 2 },
        { 2, juce::KeyPress::upKey, alt, false, 2 },     { 2, juce::KeyPress::tabKey, none, false, 2 },
        { 2, 'a', none, false, 2 },
    };

    for (const auto& c : cases)
    {
        // A fresh panel for each row, so one case's selection can't carry over into the next.
        Chooser chooser (sixTiles(), c.from);
        EXPECT_EQ (chooser.key (c.key, c.mods), c.used) << c.from << " key " << c.key << " mods " << c.mods;
        EXPECT_EQ (chooser.panel->getSelected(), c.to) << c.from << " key " << c.key << " mods " << c.mods;
        // Moving the selection must neither load a preset nor close the panel.
        EXPECT_TRUE (chooser.picks.isEmpty());
        EXPECT_EQ (chooser.closes, 0);
    }
}

// Return acts only without modifiers; with Ctrl held it is left unused and nothing is picked.
TEST (QuickStart, ReturnPicksTheSelectedTileAndCloses)
{
    Chooser chooser (sixTiles(), 2);
    EXPECT_FALSE (chooser.key (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (chooser.picks.isEmpty());

    EXPECT_TRUE (chooser.key (juce::KeyPress::returnKey));
    // Comparing the whole array also shows that the preset was picked exactly once.
    EXPECT_EQ (chooser.picks, juce::StringArray ("Drum Bus Weight"));
    EXPECT_EQ (chooser.closes, 1);
}

// With an empty list there is nothing to pick, so Return must not be swallowed, and START goes
// straight to the close callback.
TEST (QuickStart, WithoutTilesKeysAreUnusedAndStartOnlyCloses)
{
    Chooser chooser (std::vector<QuickStartPanel::Tile> {});
    for (const auto code : { juce::KeyPress::returnKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::upKey })
        EXPECT_FALSE (chooser.key (code));

    click (chooser.panel->getStartButton());
    EXPECT_TRUE (chooser.picks.isEmpty());
    EXPECT_EQ (chooser.closes, 1);

    // Painting is worth trying here because getSelected() is 0 although there is no tile 0.
    juce::Image image (juce::Image::ARGB, QuickStartPanel::panelWidth, QuickStartPanel::panelHeight, true);
    juce::Graphics g (image);
    chooser.panel->paint (g); // no tiles to draw, and nothing to trip over
}

TEST (QuickStart, HoverAndPressSelectTilesButNotTheGaps)
{
    Chooser chooser (sixTiles(), 0);
    auto& panel = *chooser.panel;

    // Tile 4 is the middle one of the lower row. It covers x 382 to 715 and y 258 to 385, as a
    // JUCE rectangle leaves out its right edge (382 + 334 = 716) and bottom edge (258 + 128 =
    // 386).
    EXPECT_EQ (QuickStartPanel::tileBounds (4), juce::Rectangle<int> (382, 258, 334, 128));
    EXPECT_EQ (panel.tileAt ({ 382, 258 }), 4);
    EXPECT_EQ (panel.tileAt ({ 716, 258 }), -1) << "the right edge belongs to the gap";
    EXPECT_EQ (panel.tileAt ({ 500, 386 }), -1) << "the bottom edge belongs to the gap";

    panel.mouseMove (mouseOn (panel, { 500, 300 }));
    EXPECT_EQ (panel.getSelected(), 4);
    // Over a gap the last hovered tile stays selected; resetting to none would leave START without
    // a target while the mouse crosses the panel.
    panel.mouseMove (mouseOn (panel, { 372, 300 })); // between tiles 3 and 4
    EXPECT_EQ (panel.getSelected(), 4);
    panel.mouseMove (mouseOn (panel, { 500, 250 })); // between the rows
    EXPECT_EQ (panel.getSelected(), 4);
    // A press selects by itself, without a move before it: this point is in the last tile of the
    // upper row.
    panel.mouseDown (mouseOn (panel, { 900, 150 }));
    EXPECT_EQ (panel.getSelected(), 2);
    // Above the tiles a press is ignored, and tile 2 stays selected.
    panel.mouseDown (mouseOn (panel, { 900, 30 }));
    EXPECT_EQ (panel.getSelected(), 2);
    // Hovering and single presses only select; none of them may load a preset.
    EXPECT_TRUE (chooser.picks.isEmpty());
}

// Sends a press before each double click, the order in which JUCE delivers them.
TEST (QuickStart, DoubleClickPicksOnceOnATileAndNothingOnAGap)
{
    Chooser chooser (sixTiles(), 0);
    auto& panel = *chooser.panel;

    // Tile 0 is still selected while the mouse is in the gap, so a double click that picked the
    // selection and not the tile under the mouse would show up here.
    panel.mouseDown (mouseOn (panel, { 372, 300 }));
    panel.mouseDoubleClick (mouseOn (panel, { 372, 300 }, 2));
    EXPECT_TRUE (chooser.picks.isEmpty());
    EXPECT_EQ (chooser.closes, 0);

    // The point lies in tile 5. The press only selects it, so the single pick and close come from
    // the double click.
    panel.mouseDown (mouseOn (panel, { 800, 300 }));
    panel.mouseDoubleClick (mouseOn (panel, { 800, 300 }, 2));
    EXPECT_EQ (chooser.picks, juce::StringArray ("Mix Bus Smile"));
    EXPECT_EQ (chooser.closes, 1);
}

TEST (QuickStart, KeysAndToggleCallTheirCallbacks)
{
    // Built without the getter, to see the toggle's fallback state.
    Chooser chooser (sixTiles(), 0, false);
    auto& panel = *chooser.panel;
    EXPECT_TRUE (panel.getShowAtStartupToggle().getToggleState()) << "no getter: on";
    // A second Chooser with the getter, whose showAtStartup begins as false, shows that the
    // fallback doesn't override a real answer.
    EXPECT_EQ (Chooser().panel->getShowAtStartupToggle().getToggleState(), false) << "the getter says off";

    click (panel.getBrowseAllButton());
    EXPECT_EQ (chooser.browseAlls, 1);
    EXPECT_EQ (chooser.closes, 0) << "the owner closes the panel for BROWSE ALL";

    // The first click turns the toggle off, but showAtStartup was false already; only the second
    // click, which makes it true, proves that the setter is called.
    click (panel.getShowAtStartupToggle());
    EXPECT_FALSE (panel.getShowAtStartupToggle().getToggleState());
    EXPECT_FALSE (chooser.showAtStartup);
    click (panel.getShowAtStartupToggle());
    EXPECT_TRUE (chooser.showAtStartup);

    // BROWSE ALL ends at 796 + 152 = 948, 12 pixels before START, and the toggle shares their
    // centre line: 418 + 13 = 412 + 19 = 431.
    EXPECT_EQ (panel.getStartButton().getBounds(), juce::Rectangle<int> (960, 412, 110, 38));
    EXPECT_EQ (panel.getBrowseAllButton().getBounds(), juce::Rectangle<int> (796, 412, 152, 38));
    EXPECT_EQ (panel.getShowAtStartupToggle().getBounds(), juce::Rectangle<int> (26, 418, 200, 26));
}

TEST (QuickStart, TheStartUpSettingRoundTrips)
{
    namespace keys = velk::settings::keys;
    // The settings file is shared, so the key is removed first; otherwise a value left by an
    // earlier run would decide the toggle's first state.
    auto* settings = velk::settings::file();
    settings->removeValue (keys::quickStartAtStartup);

    // The start-up accessors as the editor fills them: the setting, default off.
    auto make = [settings] {
        // The lambdas copy the settings pointer, so they stay usable after make() has returned.
        QuickStartPanel::Callbacks callbacks;
        callbacks.getShowAtStartup = [settings] {
            return settings->getBoolValue (keys::quickStartAtStartup, velk::settings::defaults::quickStartAtStartup);
        };
        callbacks.setShowAtStartup = [settings] (bool on) {
            settings->setValue (keys::quickStartAtStartup, on);
            // setValue changes only the value in memory; saving here is what lets the test find it
            // in the file straight after the click.
            settings->saveIfNeeded();
        };
        return std::make_unique<QuickStartPanel> (sixTiles(), 0, std::move (callbacks), nullptr);
    };

    auto first = make();
    EXPECT_FALSE (first->getShowAtStartupToggle().getToggleState());
    click (first->getShowAtStartupToggle());

    // Written through to the file at once.
    const auto xml = juce::parseXML (velk::settings::settingsFile());
    // A JUCE properties file keeps each setting as an XML element with `name` and `val`
    // attributes, and a true bool is stored as 1.
    ASSERT_NE (xml, nullptr);
    const auto* entry = xml->getChildByAttribute ("name", keys::quickStartAtStartup);
    ASSERT_NE (entry, nullptr);
    EXPECT_TRUE (entry->getStringAttribute ("val").getIntValue() != 0);

    // The first panel is gone before the second is built, so the second can learn the state only
    // from the setting.
    first.reset();
    auto second = make();
    EXPECT_TRUE (second->getShowAtStartupToggle().getToggleState());
    click (second->getShowAtStartupToggle());
    // The fallback is true on purpose: a missing key would fail here, so false must really have
    // been stored.
    EXPECT_FALSE (settings->getBoolValue (keys::quickStartAtStartup, true));
}

// Runs the panel against a real processor, from the keys through START to the program and
// parameter values a host would read.
TEST (QuickStart, StartLoadsThePresetAsTheHostSeesIt)
{
    KalvexProcessor processor;
    auto tiles = sixTiles();
    const auto selected = vindral::ui::quickStartSelection (tiles, processor.getPlatform().identity().name);
    ASSERT_EQ (selected, 0) << "Init has no tile";

    int closes = 0;
    QuickStartPanel::Callbacks callbacks;
    callbacks.pick = [&processor] (const juce::String& name) {
        processor.getPlatform().loadFactory (kalvex::factoryPresetIndex (name), true);
    };
    callbacks.close = [&closes] { ++closes; };
    // Declared after the processor and the counter, which its callbacks refer to, so it is
    // destroyed before them.
    QuickStartPanel panel (std::move (tiles), selected, std::move (callbacks), nullptr);

    // From tile 0, left wraps to 5, down wraps to 2 and up wraps back to 5, the last tile.
    for (const auto code : { juce::KeyPress::leftKey, juce::KeyPress::downKey, juce::KeyPress::upKey })
        EXPECT_TRUE (panel.keyPressed (juce::KeyPress (code)));
    ASSERT_EQ (panel.getTiles()[(size_t) panel.getSelected()].presetName, "Mix Bus Smile");
    click (panel.getStartButton());
    EXPECT_EQ (closes, 1);

    const int program = kalvex::factoryPresetIndex ("Mix Bus Smile");
    // The program may change only after the click has returned, so the test waits for it before
    // reading anything else.
    EXPECT_TRUE (waitFor ([&] { return processor.getCurrentProgram() == program; }));
    // The name given to the host carries the group in front, while identity() holds the bare
    // preset name.
    EXPECT_EQ (processor.getProgramName (program), "Mix Bus - Mix Bus Smile");
    EXPECT_EQ (processor.getPlatform().identity().name, "Mix Bus Smile");

    // The band gains the host reads back: "a50" 2, "a800" -1, "a12k" 2.5, the rest at 0.
    for (auto [id, db] : { std::pair { "a50", 2.0f }, { "a800", -1.0f }, { "a12k", 2.5f }, { "a320", 0.0f } })
    {
        // A host sees the parameter as 0 to 1; convertFrom0to1 turns that back into dB, and the
        // small tolerance absorbs float rounding on the way.
        auto* p = processor.getParameterTree().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        EXPECT_NEAR (p->convertFrom0to1 (p->getValue()), db, 1.0e-4f) << id;
    }
}

TEST (QuickStart, RenderedOverThePanel)
{
    // All callbacks are empty here, so building and painting the panel must work without them.
    auto content = std::make_unique<QuickStartPanel> (sixTiles(), 1, QuickStartPanel::Callbacks {},
                                                      vindral::ui::loadEmbeddedSvg ("wordmark-cream.svg"));
    // The stage takes ownership of the content, so this plain pointer is valid only while `stage`
    // lives.
    auto* panel = content.get();
    OverlayStage stage (std::move (content), { QuickStartPanel::panelWidth, QuickStartPanel::panelHeight });
    saveCardPicture (stage.render (1.0f), "quick-start.png");
    saveCardPicture (stage.render (2.0f), "quick-start@2x.png");

    // The panel on its own, on the dark card colour: the selected tile has the red rim.
    juce::Image image (juce::Image::ARGB, QuickStartPanel::panelWidth, QuickStartPanel::panelHeight, true);
    {
        // The inner scope ends the Graphics context before any pixel of the image is read.
        juce::Graphics g (image);
        // The panel is painted over the card colour because the new image is transparent, and the
        // colour checks below would otherwise not see the background they assume.
        g.fillAll (velk::theme::nightTint);
        panel->paintEntireComponent (g, false);
    }
    saveCardPicture (image, "quick-start-alone.png");

    // Samples the middle of a tile's top edge, a pixel that belongs to its rim.
    const auto rimOf = [&image] (int tile) { return image.getPixelAt (QuickStartPanel::tileBounds (tile).getCentreX(),
                                                                      QuickStartPanel::tileBounds (tile).getY()); };
    const auto selectedRim = rimOf (1), otherRim = rimOf (2);
    // Red has to lead green by more than 60 of 255 steps to count as brick; the white rim of an
    // unselected tile keeps the two within 30.
    EXPECT_GT (selectedRim.getRed(), selectedRim.getGreen() + 60) << "brick rim";
    EXPECT_LT (std::abs ((int) otherRim.getRed() - (int) otherRim.getGreen()), 30) << "faint white rim";

    // Inside the tiles, away from the text: the selected fill is lighter.
    const auto inside = [&image] (int tile) { return image.getPixelAt (QuickStartPanel::tileBounds (tile).getRight() - 8,
                                                                       QuickStartPanel::tileBounds (tile).getY() + 8); };
    // Brightness runs from 0 to 1, so the selected fill has to be lighter by more than a twentieth
    // of the range.
    EXPECT_GT (inside (1).getBrightness(), inside (2).getBrightness() + 0.05f);
}
} // namespace
