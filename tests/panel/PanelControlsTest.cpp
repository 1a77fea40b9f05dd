// The panel's controls driven by synthesised mouse events: what the host sees of
// each interaction (gestures and values, in order) and where the value ends up.

#include "PanelFixture.h"

#include "ui/look/LampCaptions.h"

#include <functional>

namespace
{
using kalvex::test::GestureLog;
using kalvex::test::Mouse;
using Control = vindral::ui::KalvexPanel::Control;

class PanelControls : public kalvex::test::PanelFixture
{
};

// One row of the table below. setup runs before the listener is attached, so the changes it makes
// do not appear in expected; action then gets the control named by part.
struct MouseCase
{
    const char* name;
    const char* part;          // the control under the mouse
    const char* parameterId;   // the parameter to watch
    std::function<void (kalvex::test::PanelFixture&)> setup;
    std::function<void (Control&)> action;
    // Values are normalised to 0..1 and printed with four decimals, so 0.6 reads "set 0.6000";
    // plainAfter is the same end value in the parameter's own units.
    std::vector<std::string> expected; // what the parameter's listeners see
    float plainAfter;                  // the parameter's plain value afterwards
};

TEST_F (PanelControls, MouseInteractionsReachTheHostInsideGestures)
{
    const auto none = [] (kalvex::test::PanelFixture&) {};
    const auto set = [] (float v) { return GestureLog::set (v); };
    const auto stepOn = [] (kalvex::test::PanelFixture& f) { f.parameter ("step").setValueNotifyingHost (1.0f); };

    // The numbers follow from the ranges: a800 runs from -8 to 8, drive from -12 to 12, inTrim
    // from -24 to 24. A wheel step is 0.02 of the range, so 0.52 is 0.48 on drive and 0.96 on
    // inTrim; with Shift it is 0.004. In step mode a band gain moves 1 dB, or 1/16, to 0.5625. A
    // 30-pixel drag there gives 0.5 + 30 * 0.005 = 0.65, or 2.4 dB, held at 2 dB, which is 0.625.
    const std::vector<MouseCase> cases {
        { "drag up 100 from the middle", "band3", "a800", none,
          [] (Control& c) { Mouse::pressDragRelease (c, 0, -100.0f); }, { "begin", set (1.0f), "end" }, 8.0f },
        { "drag down 100 from the middle", "band3", "a800", none,
          [] (Control& c) { Mouse::pressDragRelease (c, 0, 100.0f); }, { "begin", set (0.0f), "end" }, -8.0f },
        { "Shift drag up 100 moves a tenth", "drive", "drive", none,
          [] (Control& c) { Mouse::pressDragRelease (c, Mouse::shift, -100.0f); }, { "begin", set (0.6f), "end" }, 2.4f },
        { "a drag back to the press point sends no value", "drive", "drive", none,
          [] (Control& c)
          {
              const auto p = Mouse::centre (c);
              c.mouseDown (Mouse::event (c, p, Mouse::left, p));
              // The pointer moves 3 pixels sideways and none up or down. The event counts as a
              // drag, but the value stays at 0.5, so nothing lies between begin and end.
              c.mouseDrag (Mouse::event (c, p.translated (3, 0), Mouse::left, p, 1, true));
              c.mouseUp (Mouse::event (c, p, 0, p, 1, true));
          },
          { "begin", "end" }, 0.0f },
        { "Alt-press restores the default", "drive", "drive",
          [] (kalvex::test::PanelFixture& f) { f.setPlain ("drive", 6.0f); },
          [] (Control& c) { Mouse::click (c, Mouse::alt); }, { "begin", set (0.5f), "end" }, 0.0f },
        { "double-click: two plain gestures, then the default", "drive", "drive",
          [] (kalvex::test::PanelFixture& f) { f.setPlain ("drive", 6.0f); },
          [] (Control& c) { Mouse::doubleClick (c); }, { "begin", "end", "begin", "end", "begin", set (0.5f), "end" }, 0.0f },
        { "wheel up one step", "drive", "drive", none,
          [] (Control& c) { Mouse::wheel (c, 0, 0.7f); }, { "begin", set (0.52f), "end" }, 0.48f },
        { "wheel with Shift, a fine step; only the sign counts", "drive", "drive", none,
          [] (Control& c) { Mouse::wheel (c, Mouse::shift, -0.01f); }, { "begin", set (0.496f), "end" }, -0.096f },
        { "horizontal wheel, reversed", "drive", "drive", none,
          [] (Control& c) { Mouse::wheel (c, 0, 0.0f, 0.3f, true); }, { "begin", set (0.48f), "end" }, -0.48f },
        { "a wheel event without movement does nothing", "drive", "drive", none,
          [] (Control& c) { Mouse::wheel (c, 0, 0.0f, 0.0f); }, {}, 0.0f },
        { "wheel in step mode moves a band gain by 1 dB", "band3", "a800", stepOn,
          [] (Control& c) { Mouse::wheel (c, Mouse::shift, 1.0f); }, { "begin", set (0.5625f), "end" }, 1.0f },
        { "step mode leaves the trims alone", "input", "inTrim", stepOn,
          [] (Control& c) { Mouse::wheel (c, 0, 1.0f); }, { "begin", set (0.52f), "end" }, 0.96f },
        { "a drag in step mode holds whole dB", "band3", "a800", stepOn,
          [] (Control& c) { Mouse::pressDragRelease (c, 0, -30.0f); }, { "begin", set (0.625f), "end" }, 2.0f },
        { "lamp press selects its choice, release ends the gesture", "lpf2", "lpf", none,
          [] (Control& c) { Mouse::click (c, 0); }, { "begin", set (0.5f), "end" }, 2.0f },
        { "Ctrl-click on a lamp selects it like a plain press", "preamp2", "preamp", none,
          [] (Control& c) { Mouse::click (c, Mouse::ctrl); }, { "begin", set (1.0f), "end" }, 2.0f },
        { "press on a lit toggle turns it off", "eqin", "eqIn", none,
          [] (Control& c) { Mouse::click (c, 0); }, { "begin", set (0.0f), "end" }, 0.0f },
        { "Alt on a toggle is a plain press", "step", "step", none,
          [] (Control& c) { Mouse::click (c, Mouse::alt); }, { "begin", set (1.0f), "end" }, 1.0f },
        { "Ctrl-click on a knob changes nothing", "band3", "a800", none,
          [] (Control& c) { Mouse::click (c, Mouse::ctrl); }, {}, 0.0f },
        { "right-click changes nothing", "band3", "a800", none,
          [] (Control& c) { Mouse::click (c, 0, Mouse::right); }, {}, 0.0f },
        { "a double-click with the right button does nothing", "drive", "drive", none,
          [] (Control& c)
          {
              const auto p = Mouse::centre (c);
              // Called without a press first, so this tests the double-click handler's own check
              // of the button.
              c.mouseDoubleClick (Mouse::event (c, p, Mouse::right, p, 2));
          },
          {}, 0.0f },
        { "a drag on a lamp changes nothing more", "hpf3", "hpf", none,
          [] (Control& c) { Mouse::pressDragRelease (c, 0, -80.0f); }, { "begin", set (0.75f), "end" }, 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The panel goes before the parameters are reset and a new one is built after, so each
        // case starts from defaults with no hover, drag or edit state of the last one. The final
        // panel is left for gtest's own TearDown.
        TearDown();
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (p->getDefaultValue());
        SetUp();
        c.setup (*this);

        GestureLog log (parameter (c.parameterId));
        auto& target = control (c.part);
        c.action (target);

        EXPECT_EQ (log.events, c.expected);
        EXPECT_TRUE (log.balanced());
        EXPECT_FALSE (target.isGestureActive());
        EXPECT_NEAR (plain (c.parameterId), c.plainAfter, 1.0e-3f);
    }
}

TEST_F (PanelControls, StepModeRoundsHalvesAwayFromZero)
{
    parameter ("step").setValueNotifyingHost (1.0f);
    auto& knob = control ("band3");

    // 2.5 and -2.5 pin down the rule: rounding to even would give 2 and -2, and floor (x + 0.5)
    // would give -2 for -2.5. -7.6 lands on the end of the range.
    for (const auto& [decibels, expected] : { std::pair { 2.4f, 2.0f }, { 2.5f, 3.0f }, { -2.5f, -3.0f }, { -7.6f, -8.0f } })
    {
        knob.setValue (parameter ("a800").convertTo0to1 (decibels));
        EXPECT_FLOAT_EQ (plain ("a800"), expected) << decibels;
    }

    // a set that is not a band gain is untouched
    control ("drive").setValue (parameter ("drive").convertTo0to1 (2.5f));
    EXPECT_NEAR (plain ("drive"), 2.5f, 1.0e-4f);
}

TEST_F (PanelControls, RightClickReportsTheBoundParameter)
{
    juce::StringArray menus;
    panel->onControlMenu = [&] (const juce::String& id) { menus.add (id); };

    Mouse::click (control ("band4"), 0, Mouse::right);
    Mouse::click (control ("hpf1"), 0, Mouse::right);

    setPlain ("stereo", 2.0f);
    // The tick lets the panel take up the new channel mode, after which the second set can be
    // chosen and band4 stands for b2k instead of a2k.
    panel->tick (1.0 / 30.0);
    panel->setEditSet (1);
    Mouse::click (control ("band4"), 0, Mouse::right);

    EXPECT_EQ (menus, juce::StringArray ({ "a2k", "hpf", "b2k" }));
}

TEST_F (PanelControls, CtrlClickOnAKnobOpensTheValueEditor)
{
    Mouse::click (control ("drive"), Mouse::ctrl);

    auto* editor = panel->getValueEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), parameter ("drive").getCurrentValueAsText());
    const auto b = control ("drive").getBounds();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (b.getX() + b.getWidth() / 2 - 40, b.getY() + b.getHeight() / 2 - 11, 80, 22));
}

TEST_F (PanelControls, KnobsReactOnlyInsideTheirDisc)
{
    auto& knob = control ("input");
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (82, 106, 72, 72));
    EXPECT_TRUE (knob.hitTest (36, 36));
    // The disc's radius is 36 around (36, 36): the top rim is exactly 36 away and still counts,
    // while (1, 1) is 35 * sqrt (2), about 49.5, away.
    EXPECT_TRUE (knob.hitTest (36, 0));
    EXPECT_FALSE (knob.hitTest (1, 1));

    auto& lamp = control ("hpf0");
    EXPECT_TRUE (lamp.hitTest (0, 0));
    EXPECT_TRUE (lamp.hitTest (lamp.getWidth() - 1, lamp.getHeight() - 1));

    // the panel routes a click at the knob's corner past the knob
    panel->setVisible (true);
    // getComponentAt finds nothing in a component that is not visible, hence the call above. The
    // two points are the knob's local (1, 1) and (36, 36) shifted by its origin (82, 106).
    EXPECT_NE (panel->getComponentAt (83, 107), &knob);
    EXPECT_EQ (panel->getComponentAt (118, 142), &knob);
}

TEST_F (PanelControls, EditKeyPicksTheBandSet)
{
    auto& key = panel->getEditKey();
    EXPECT_FALSE (key.isVisible());
    EXPECT_EQ (key.getBounds(), juce::Rectangle<int> (579, 50, 52, 15));

    // in Stereo a click on the right half is ignored
    Mouse::click (key, 0);
    EXPECT_FALSE (panel->isEditingSecondSet());

    setPlain ("stereo", 2.0f);
    panel->tick (1.0 / 30.0);
    EXPECT_TRUE (key.isVisible());

    const auto at = [&] (int x) { return Mouse::event (key, { (float) x, 7.0f }, Mouse::left, { (float) x, 7.0f }); };
    // The key is 52 wide, so its halves meet at 26: x 26 is the first column of the right half and
    // x 25, used further down, the last of the left.
    key.mouseDown (at (26));
    EXPECT_TRUE (panel->isEditingSecondSet());
    EXPECT_EQ (control ("band0").getParameter().getParameterID(), "b50");
    // findControl goes by the parameter a control is bound to at the moment, so after the switch
    // b12k leads to band6 and a12k to nothing.
    EXPECT_EQ (panel->findControl ("b12k"), &control ("band6"));
    EXPECT_EQ (panel->findControl ("a12k"), nullptr);

    // x 5 lies in the left half, so a right press that was heeded would switch back to the first
    // set.
    key.mouseDown (Mouse::event (key, { 5.0f, 7.0f }, Mouse::right, { 5.0f, 7.0f }));
    EXPECT_TRUE (panel->isEditingSecondSet()) << "the right button is ignored";

    key.mouseDown (at (25));
    EXPECT_FALSE (panel->isEditingSecondSet());
    EXPECT_EQ (control ("band0").getParameter().getParameterID(), "a50");

    // back to Stereo: the stored second-set choice is dropped at the next tick
    key.mouseDown (at (40));
    setPlain ("stereo", 0.0f);
    panel->tick (1.0 / 30.0);
    EXPECT_FALSE (panel->isEditingSecondSet());
    EXPECT_FALSE (key.isVisible());
    EXPECT_EQ (control ("band0").getParameter().getParameterID(), "a50");

    // the knobs then edit the "a" gains
    GestureLog log (parameter ("a50"));
    // Three events are begin, one set and end, seen on a50: the knob is bound to the first set
    // again.
    Mouse::wheel (control ("band0"), 0, 1.0f);
    EXPECT_EQ (log.events.size(), 3u);
}

TEST_F (PanelControls, RebindingDuringADragEndsTheGestureWhereItBegan)
{
    setPlain ("stereo", 1.0f);
    panel->tick (1.0 / 30.0);

    GestureLog logA (parameter ("a50")), logB (parameter ("b50"));
    auto& knob = control ("band0");
    const auto p = Mouse::centre (knob);

    knob.mouseDown (Mouse::event (knob, p, Mouse::left, p));
    knob.mouseDrag (Mouse::event (knob, p.translated (0, -20), Mouse::left, p, 1, true));
    panel->setEditSet (1); // the band set changes under the open gesture
    // The knob is bound to b50 by now, and the rebinding has closed the gesture on a50. This move
    // and the release must reach neither parameter, though the button is still down.
    knob.mouseDrag (Mouse::event (knob, p.translated (0, -40), Mouse::left, p, 1, true));
    knob.mouseUp (Mouse::event (knob, p.translated (0, -40), 0, p, 1, true));

    // 20 pixels at 0.005 each take 0.5 to 0.6; the later 40-pixel position would have been 0.7.
    EXPECT_EQ (logA.events, (std::vector<std::string> { "begin", GestureLog::set (0.6f), "end" }));
    EXPECT_TRUE (logB.events.empty());
    EXPECT_FALSE (knob.isGestureActive());

    // the same when the channel mode drops back to Stereo mid-drag
    knob.mouseDown (Mouse::event (knob, p, Mouse::left, p));
    // The second set is still chosen, so the press above opened its gesture on b50. The tick drops
    // to the first set and must close it there; the release then adds no second end.
    setPlain ("stereo", 0.0f);
    panel->tick (1.0 / 30.0);
    knob.mouseUp (Mouse::event (knob, p, 0, p));

    EXPECT_EQ (logB.events, (std::vector<std::string> { "begin", "end" }));
    EXPECT_TRUE (logA.balanced());
}

TEST_F (PanelControls, ClosingThePanelMidDragClosesTheGesture)
{
    GestureLog log (parameter ("drive"));
    auto& knob = control ("drive");
    const auto p = Mouse::centre (knob);
    knob.mouseDown (Mouse::event (knob, p, Mouse::left, p));

    // Destroys the knob while the button is down, so no release can end the gesture. The log stays
    // valid because it listens to the processor's parameter, which outlives the panel.
    panel.reset();
    EXPECT_EQ (log.events, (std::vector<std::string> { "begin", "end" }));
}

TEST_F (PanelControls, HoverAndDragRaiseTheValueBubble)
{
    auto& knob = control ("drive");
    const auto p = Mouse::centre (knob);

    knob.mouseEnter (Mouse::event (knob, p, 0, p));
    EXPECT_TRUE (knob.isHovered());
    knob.mouseExit (Mouse::event (knob, p, 0, p));
    EXPECT_FALSE (knob.isHovered());

    const auto b = knob.getBounds();
    // Counts bright pixels in a strip 24 wide and 13 high across the knob's top edge, where the
    // value's text appears. The count is compared with one from before the press, so bright spots
    // in the knob's own art do not matter.
    const auto creamPixels = [&]
    {
        const auto image = render();
        int count = 0;
        for (int y = b.getY() - 3; y < b.getY() + 10; ++y)
            for (int x = b.getCentreX() - 12; x < b.getCentreX() + 12; ++x)
                count += image.getPixelAt (x, y).getBrightness() > 0.85f ? 1 : 0;
        return count;
    };
    const auto before = creamPixels();

    knob.mouseDown (Mouse::event (knob, p, Mouse::left, p));
    knob.mouseDrag (Mouse::event (knob, p.translated (0, -5), Mouse::left, p, 1, true));
    EXPECT_TRUE (knob.isDragged());

    // the bubble sits over the knob: a dark fill with the value in cream
    EXPECT_GT (creamPixels(), before + 10);
    const auto image = render();
    // 18 pixels left of the centre is outside the 12 counted on either side, so the probe meets
    // the bubble's fill and not its text.
    EXPECT_LT (image.getPixelAt (b.getCentreX() - 18, b.getY() + 5).getBrightness(), 0.25f);

    knob.mouseUp (Mouse::event (knob, p.translated (0, -5), 0, p, 1, true));
    EXPECT_FALSE (knob.isDragged());
}

TEST (LampCaptions, CaptionTable)
{
    // The range captions are split after the escape because a hex escape takes in all the hex
    // digits that follow: an 8 or 4 written directly behind it would become part of the escape.
    const std::pair<const char*, const char*> table[] {
        { "preamp0", "OFF" }, { "preamp2", "IRON" }, { "stereo1", "L/R" }, { "hpf4", "160" }, { "lpf1", "20K" },
        { "range0", "\xc2\xb1" "8" }, { "range1", "\xc2\xb1" "4" }, { "eqin", "" }, { "delta", "" }, { "band0", "" },
    };

    for (const auto& [part, caption] : table)
        EXPECT_EQ (vindral::ui::lampCaption (part), juce::String::fromUTF8 (caption)) << part;
}
} // namespace
