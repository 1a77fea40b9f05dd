// The panel's repaint bookkeeping on its own: what a comparison reports for each
// kind of change, and what covers laid over a component hide.

#include "ui/look/OpaqueCover.h"
#include "ui/look/PanelRepaintTracker.h"

#include <gtest/gtest.h>

namespace
{
using vindral::ui::PanelRepaintTracker;
using Look = PanelRepaintTracker::ControlLook;

// The panel's whole area as the tests pass it to finish: a full repaint comes back as this one
// rectangle, and added areas are cut off at its edges.
const juce::Rectangle<int> bounds { 0, 0, 1000, 500 };

// A look without a bubble. The value is held at -1, so two of these differ in nothing but the
// frame number.
Look frame (int f) { return { f, -1.0f, {}, {} }; }

// The same look with a bubble's text and area filled in, so a comparison with frame (f) of the
// same number isolates the bubble.
Look bubble (int f, const juce::String& text, juce::Rectangle<int> area) { return { f, -1.0f, text, area }; }

/** Whether the list covers exactly the given rectangles' area. */
testing::AssertionResult covers (const juce::RectangleList<int>& list, std::initializer_list<juce::Rectangle<int>> expected)
{
    // Areas are compared, not lists of rectangles: the same area can be split in several ways, and
    // expected rectangles may overlap.
    juce::RectangleList<int> wanted;
    for (const auto& r : expected)
        wanted.add (r);

    // Subtracting in both directions is what makes the match exact. One direction alone would
    // accept a list that covers too much, or one that covers too little.
    auto extra = list, missing = wanted;
    extra.subtract (wanted);
    missing.subtract (list);

    if (extra.isEmpty() && missing.isEmpty())
        return testing::AssertionSuccess();

    auto result = testing::AssertionFailure() << "covers";
    for (const auto& r : list)
        result << " [" << r.toString() << "]";
    return result << " instead of" << [&] { juce::String t; for (const auto& r : wanted) t << " [" << r.toString() << "]"; return t; }();
}

/** A tracker that has shown two controls at frames 3 and 1 and band 0's shape 1. */
struct Shown
{
    // A fresh tracker reports everything as changed, so the constructor uses up that first round.
    // Without the call to finish, the full repaint would still be pending and hide the small areas
    // the tests look for.
    Shown()
    {
        compare (frame (3), frame (1));
        tracker.finish (bounds);
    }

    /** One comparison of the two controls and the shape mark in the panel's usual state. */
    std::pair<bool, bool> compare (Look first, Look second, int shape = 1)
    {
        // These four values must equal those of the previous round: a change in any of them makes
        // the whole panel repaint. The 2 is the number of control calls that follow.
        tracker.begin (1.0f, false, 0, 2);
        const auto a = tracker.control (0, std::move (first));
        const auto b = tracker.control (1, std::move (second));
        // The answer is dropped here. Tests that care about a shape mark ask the tracker directly
        // after this call.
        tracker.shapeMark (0, shape);
        return { a, b };
    }

    // Open to the tests because compare leaves the round unfinished: they add areas, ask for marks
    // or call finish themselves.
    PanelRepaintTracker tracker;
};

TEST (PanelRepaintTracker, TheFirstComparisonRepaintsEverythingThenNothingUntilAChange)
{
    // A bare tracker, since Shown has already used up the first comparison.
    PanelRepaintTracker tracker;
    tracker.begin (1.0f, false, 0, 1);
    EXPECT_TRUE (tracker.control (0, frame (0)));
    // Band 3 is the first one mentioned here, so its mark counts as changed although bands 0 to 2
    // were not reported.
    EXPECT_TRUE (tracker.shapeMark (3, 1));
    EXPECT_TRUE (covers (tracker.finish (bounds), { bounds }));

    // The same input as before. The looks and marks were stored when they were compared, and
    // finish cleared the full repaint, so nothing is left to report.
    tracker.begin (1.0f, false, 0, 1);
    EXPECT_FALSE (tracker.control (0, frame (0)));
    EXPECT_FALSE (tracker.shapeMark (3, 1));
    EXPECT_TRUE (tracker.finish (bounds).isEmpty());
}

TEST (PanelRepaintTracker, AControlReportsANewFrameOrValueAndRepaintsItsBubbles)
{
    Shown shown;
    // Control 0 goes from frame 3 to 4 while control 1 keeps frame 1, which shows that the two are
    // compared separately.
    EXPECT_EQ (shown.compare (frame (4), frame (1)), std::make_pair (true, false));
    EXPECT_TRUE (shown.tracker.finish (bounds).isEmpty()) << "the control's own area is the caller's to add";

    // The vector stand-in draws the value itself.
    EXPECT_EQ (shown.compare ({ 4, 0.25f, {}, {} }, frame (1)), std::make_pair (true, false));
    // Repeating the value gives false even though finish was not called in between: control stores
    // a look as soon as it has compared it.
    EXPECT_EQ (shown.compare ({ 4, 0.25f, {}, {} }, frame (1)), std::make_pair (false, false));
    // Going back to a value of -1 is a change too. It is made and finished here so that the bubble
    // checks start from frame 4 with an empty list.
    shown.compare (frame (4), frame (1));
    shown.tracker.finish (bounds);

    // A bubble appears, moves, changes its text, goes: its old and new areas, nothing else.
    const juce::Rectangle<int> first { 10, 10, 40, 15 }, second { 12, 10, 44, 15 };
    // A change in the bubble alone does not make control return true; it shows up in the area that
    // finish returns.
    EXPECT_EQ (shown.compare (bubble (4, "+1.0 dB", first), frame (1)), std::make_pair (false, false));
    EXPECT_TRUE (covers (shown.tracker.finish (bounds), { first }));
    shown.compare (bubble (4, "+1.5 dB", second), frame (1));
    // The old area spans x 10 to 50 and the new one 12 to 56, so the list covers x 10 to 56.
    // Without the old area, the strip from 10 to 12 would keep stale pixels.
    EXPECT_TRUE (covers (shown.tracker.finish (bounds), { first, second }));
    // Same area, other text: the text has to be compared as well, or the bubble would go on
    // showing the old number.
    shown.compare (bubble (4, "+2.0 dB", second), frame (1));
    EXPECT_TRUE (covers (shown.tracker.finish (bounds), { second }));
    shown.compare (frame (4), frame (1));
    EXPECT_TRUE (covers (shown.tracker.finish (bounds), { second }));
    // The vanished bubble's area was reported once and is then forgotten, so an unchanged look
    // adds nothing.
    shown.compare (frame (4), frame (1));
    EXPECT_TRUE (shown.tracker.finish (bounds).isEmpty());
}

TEST (PanelRepaintTracker, APanelWideChangeRepaintsEverythingAndForgetsWhatWasShown)
{
    // Each case differs from the state in Shown (1.0, false, 0, 2) in exactly one value, so a
    // failure points at that value.
    struct Case { const char* what; float dim; bool secondSet; int mode; size_t controls; };
    const Case cases[] = {
        { "the dimming moves", 0.9f, false, 0, 2 },
        { "the second band set", 1.0f, true, 0, 2 },
        { "the channel mode", 1.0f, false, 2, 2 },
        { "another number of controls", 1.0f, false, 0, 3 },
    };

    for (const auto& c : cases)
    {
        // A new Shown for each case; otherwise the previous case's values would be the ones
        // compared against, and two values would change at once.
        Shown shown;
        shown.tracker.begin (c.dim, c.secondSet, c.mode, c.controls);
        // Frame 3 is what control 0 already showed, and mark 1 below is what band 0 already had.
        // Getting true for both proves that the old looks were dropped, not merely that the area
        // was set to the full bounds.
        EXPECT_TRUE (shown.tracker.control (0, frame (3))) << c.what << ": every control is new";
        EXPECT_TRUE (shown.tracker.shapeMark (0, 1)) << c.what;
        EXPECT_TRUE (covers (shown.tracker.finish (bounds), { bounds })) << c.what;

        // The changed values are now the usual ones: begin compares with the round before, not
        // with the state the tracker started from.
        shown.tracker.begin (c.dim, c.secondSet, c.mode, c.controls);
        EXPECT_TRUE (shown.tracker.finish (bounds).isEmpty()) << c.what << ": and then nothing";
    }
}

TEST (PanelRepaintTracker, ShapeMarksAddedAreasAndTheBounds)
{
    Shown shown;
    // The shape goes from 1 to 0 inside compare, and neither control reports a change because of
    // it.
    EXPECT_EQ (shown.compare (frame (3), frame (1), 0), std::make_pair (false, false));
    EXPECT_TRUE (shown.tracker.shapeMark (0, 2)) << "compared with what was last reported";
    EXPECT_FALSE (shown.tracker.shapeMark (0, 2));
    EXPECT_TRUE (shown.tracker.shapeMark (6, 1)) << "a band not seen before";

    // This area reaches to 1010 and 510, past the bounds of 1000 by 500, so a 10 by 10 corner of
    // it remains. The changed shape marks above put no area in the list; adding one is left to the
    // caller.
    shown.tracker.add ({ 990, 490, 20, 20 });
    shown.tracker.add ({ 100, 100, 10, 10 });
    EXPECT_TRUE (covers (shown.tracker.finish (bounds), { { 990, 490, 10, 10 }, { 100, 100, 10, 10 } })) << "within the bounds";
    EXPECT_TRUE (shown.tracker.finish (bounds).isEmpty()) << "each area once";
}

TEST (PanelRepaintTracker, TheCurvesAreComparedAfterAMoveAndRepaintTheirScreenWhenTheyChanged)
{
    // The tracker is handed its parameters as a list, so two of them without a processor are
    // enough.
    juce::AudioParameterFloat gain ({ "gain", 1 }, "Gain", 0.0f, 1.0f, 0.5f);
    juce::AudioParameterFloat mix ({ "mix", 1 }, "Mix", 0.0f, 1.0f, 1.0f);
    const juce::Array<juce::AudioProcessorParameter*> parameters { &gain, &mix };
    const juce::Rectangle<int> screen { 200, 300, 300, 150 };

    Shown shown;
    shown.compare (frame (3), frame (1));
    // Curves are checked in two steps. This question looks at what they are computed from, and the
    // call to curves then compares the computed points and decides whether the screen repaints.
    EXPECT_TRUE (shown.tracker.curvesMayHaveMoved (parameters, 48000.0)) << "nothing seen yet";
    shown.tracker.curves ({ 1.0f, 2.0f }, screen);
    EXPECT_TRUE (covers (shown.tracker.finish (bounds), { screen }));

    shown.compare (frame (3), frame (1));
    EXPECT_FALSE (shown.tracker.curvesMayHaveMoved (parameters, 48000.0));

    // Mix moves from 1.0 to 0.5, which is reason enough to compute the curves again, yet the
    // points handed over are the same, so the screen stays as it is.
    mix.setValueNotifyingHost (0.5f);
    EXPECT_TRUE (shown.tracker.curvesMayHaveMoved (parameters, 48000.0));
    shown.tracker.curves ({ 1.0f, 2.0f }, screen);
    EXPECT_TRUE (shown.tracker.finish (bounds).isEmpty()) << "the same curves: no repaint";

    shown.compare (frame (3), frame (1));
    EXPECT_TRUE (shown.tracker.curvesMayHaveMoved (parameters, 96000.0)) << "a new sample rate";
    // One point differs, 2.5 instead of 2.0, and that is enough to repaint the whole screen area.
    shown.tracker.curves ({ 1.0f, 2.5f }, screen);
    EXPECT_TRUE (covers (shown.tracker.finish (bounds), { screen }));

    shown.compare (frame (3), frame (1));
    EXPECT_FALSE (shown.tracker.curvesMayHaveMoved (parameters, 96000.0));
    // A new array holding the same two pointers counts as the same list, so a caller may build it
    // afresh for every call.
    EXPECT_FALSE (shown.tracker.curvesMayHaveMoved ({ &gain, &mix }, 96000.0));
    EXPECT_TRUE (shown.tracker.curvesMayHaveMoved ({ &gain }, 96000.0)) << "another parameter list";

    // The list and the rate are those of the call just before, so the new dimming alone makes the
    // answer true.
    shown.tracker.begin (0.5f, false, 0, 2);
    EXPECT_TRUE (shown.tracker.curvesMayHaveMoved ({ &gain }, 96000.0)) << "everything is repainted anyway";
}

/** A sibling laid over the component that hides one area of it. */
class Cover : public juce::Component,
              public velk::OpaqueCover
{
public:
    explicit Cover (juce::RectangleList<float> hidden) : opaque (std::move (hidden)) {}
    juce::RectangleList<float> getOpaqueArea() const override { return opaque; }

private:
    // In the cover's own coordinates, before its position and transform are applied.
    juce::RectangleList<float> opaque;
};

TEST (PanelRepaintTracker, CoversLaterInTheParentHideWholePixels)
{
    juce::Component parent, panel;
    // Placed on the panel's corner, so it would hide 100 by 100 pixels if covers behind the panel
    // were counted.
    Cover below ({ { 0.0f, 0.0f, 100.0f, 100.0f } });
    // Edges between pixels, so that the rounding shows: a pixel covered in part must still be
    // painted.
    Cover above ({ { 10.5f, 20.2f, 30.0f, 40.0f } });
    Cover hiddenCover ({ { 0.0f, 0.0f, 500.0f, 500.0f } });
    juce::Component plain;

    EXPECT_TRUE (vindral::ui::areaHiddenByCovers (panel).isEmpty()) << "no parent";

    parent.setBounds (0, 0, 1200, 800);
    panel.setBounds (100, 50, 1000, 500);
    below.setBounds (100, 50, 200, 200);
    above.setBounds (300, 250, 100, 100);
    hiddenCover.setBounds (100, 50, 600, 600);
    plain.setBounds (0, 0, 1200, 800);

    // The order of adding is the stacking order, later ones in front. Moving the panel in this
    // list changes which covers lie over it.
    parent.addAndMakeVisible (below);
    parent.addAndMakeVisible (panel);
    parent.addAndMakeVisible (above);
    parent.addChildComponent (hiddenCover);
    parent.addAndMakeVisible (plain);

    // The cover above the panel: its opaque area in the panel's coordinates, rounded
    // inwards (x 210.5 .. 240.5, y 220.2 .. 260.2). The one below it, the invisible one
    // and a plain component hide nothing.
    EXPECT_TRUE (covers (vindral::ui::areaHiddenByCovers (panel), { juce::Rectangle<int>::leftTopRightBottom (211, 221, 240, 260) }));

    // A scaled cover: the area follows its transform.
    above.setTransform (juce::AffineTransform::scale (2.0f, 2.0f, 300.0f, 250.0f));
    // Scaled by 2 about (300, 250), the area is x 321 to 381 and y 290.4 to 370.4 in the parent.
    // Less the panel's position (100, 50) that is 221 to 281 and 240.4 to 320.4, rounded inwards
    // to 241 and 320.
    EXPECT_TRUE (covers (vindral::ui::areaHiddenByCovers (panel), { juce::Rectangle<int>::leftTopRightBottom (221, 241, 281, 320) }));

    // Once visible, this cover counts. Its 500 by 500 area starts at the panel's corner and
    // contains the other cover's, so the bounds of the result are its own.
    hiddenCover.setVisible (true);
    EXPECT_EQ (vindral::ui::areaHiddenByCovers (panel).getBounds(), juce::Rectangle<int> (0, 0, 500, 500));
}
} // namespace
