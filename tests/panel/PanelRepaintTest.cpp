// What the panel asks to be repainted: nothing on a tick when nothing visible
// changed; for each kind of change (a knob, a lamp, a toggle, a shape mark, the
// curve, a value bubble, the learn pulse) an area that holds every pixel that
// changed and not the whole panel; everything while the bypass dimming moves; and
// nothing an opaque cover laid over it hides. The panel sits in a window whose
// native peer records every repaint it is asked for. Also the art at 125 %: copies
// resampled once, and the same picture as resampling the 2x art on every paint.

#include "PanelFixture.h"
#include "support/RecordingWindow.h"

#include "ui/look/ImageCache.h"
#include "ui/look/OpaqueCover.h"
#include "ui/look/PanelLayout.h"

#include <functional>

namespace
{
using kalvex::test::Mouse;
using kalvex::test::RecordingWindow;

/** A sibling laid over the panel that hides one area of it. */
class Cover : public juce::Component,
              public velk::OpaqueCover
{
public:
    explicit Cover (juce::Rectangle<float> hidden) : hiddenArea (hidden) {}
    juce::RectangleList<float> getOpaqueArea() const override { return juce::RectangleList<float> (hiddenArea); }

private:
    juce::Rectangle<float> hiddenArea;
};

juce::Rectangle<int> partBox (const juce::String& part)
{
    return vindral::ui::layoutBox (vindral::ui::layout()["parts"][juce::Identifier (part)]["box"]).toNearestInt();
}

juce::Rectangle<int> screenRect()
{
    return vindral::ui::layoutBox (vindral::ui::layout()["screen"]["rect"]).toNearestInt();
}

class PanelRepaint : public kalvex::test::PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        window.setBounds (0, 0, vindral::ui::KalvexPanel::panelWidth, vindral::ui::KalvexPanel::panelHeight);
        window.addAndMakeVisible (*panel);
        window.addToDesktop (0);
        window.setVisible (true);
        settle();
    }

    void TearDown() override
    {
        PanelFixture::TearDown();
        window.removeFromDesktop();
    }

    /** Ticks until the panel has nothing left to repaint (at most two seconds of ticks). */
    void settle()
    {
        for (int i = 0; i < 60; ++i)
        {
            window.repaints.clear();
            panel->tick (1.0 / 30.0);

            if (window.repaints.isEmpty())
                return;
        }

        ADD_FAILURE() << "the panel keeps repainting";
    }

    /** What one step and the tick after it ask to be repainted. */
    juce::RectangleList<int> repaintsOf (const std::function<void()>& step)
    {
        window.repaints.clear();
        step();
        panel->tick (1.0 / 30.0);
        return window.repaints;
    }

    static bool isWholePanel (const juce::RectangleList<int>& areas)
    {
        return areas.containsRectangle ({ 0, 0, vindral::ui::KalvexPanel::panelWidth, vindral::ui::KalvexPanel::panelHeight });
    }

    /** Pixels that differ between the pictures outside the areas. */
    static int changedOutside (const juce::Image& a, const juce::Image& b, const juce::RectangleList<int>& areas)
    {
        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (! areas.containsPoint ({ x, y }) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++count;

        return count;
    }

    RecordingWindow window;
};

TEST_F (PanelRepaint, AnIdleTickRepaintsNothing)
{
    for (int i = 0; i < 60; ++i)
    {
        window.repaints.clear();
        panel->tick (1.0 / 30.0);
        ASSERT_TRUE (window.repaints.isEmpty()) << "tick " << i << ": " << window.repaints.getBounds().toString();
    }

    // Nor in the dual modes, with a value bubble showing, or with mappings shown.
    setPlain ("stereo", 1.0f);
    settle();
    control ("band3").mouseEnter (Mouse::event (control ("band3"), { 20, 20 }, 0, { 20, 20 }));
    settle();
    panel->setMidiLearnState ({}, { { 74, "a50" } });
    settle();

    for (int i = 0; i < 30; ++i)
    {
        window.repaints.clear();
        panel->tick (1.0 / 30.0);
        ASSERT_TRUE (window.repaints.isEmpty()) << "tick " << i << ": " << window.repaints.getBounds().toString();
    }
}

TEST_F (PanelRepaint, EachChangeRepaintsWhereThePixelsChange)
{
    struct Case
    {
        const char* what;
        std::function<void (PanelRepaint&)> prepare; ///< before the picture taken first
        std::function<void (PanelRepaint&)> change;
        std::vector<juce::Rectangle<int>> mustCover;  ///< at least these areas are repainted
    };

    // The middle of the value bubble over the first band knob.
    const auto knob = control ("band0").getBounds();
    const juce::Rectangle<int> bubbleRow (knob.getCentreX() - 8, knob.getY() - 4, 16, 15);

    const std::vector<Case> cases {
        { "a knob's value", {}, [] (PanelRepaint& t) { t.setPlain ("inTrim", 9.0f); }, { partBox ("input") } },
        { "a band knob moves the curve", {}, [] (PanelRepaint& t) { t.setPlain ("a800", 6.0f); },
          { partBox ("band3"), screenRect().reduced (2) } },
        { "a lamp group's choice", {}, [] (PanelRepaint& t) { t.setPlain ("preamp", 2.0f); },
          { partBox ("preamp1"), partBox ("preamp2") } },
        { "a toggle", {}, [] (PanelRepaint& t) { t.setPlain ("step", 1.0f); }, { partBox ("step") } },
        { "a shape mark", {}, [] (PanelRepaint& t) { t.setPlain ("sa50", 2.0f); }, { { 216, 169, 40, 9 } } },
        { "the other set's curve in L/R", [] (PanelRepaint& t) { t.setPlain ("stereo", 1.0f); },
          [] (PanelRepaint& t) { t.setPlain ("b800", -6.0f); }, { screenRect().reduced (2) } },
        { "a value bubble on hover", {},
          [] (PanelRepaint& t) { auto& c = t.control ("band0"); c.mouseEnter (Mouse::event (c, { 20, 20 }, 0, { 20, 20 })); },
          { bubbleRow } },
        { "the value in a bubble", [] (PanelRepaint& t) { auto& c = t.control ("band0"); c.mouseEnter (Mouse::event (c, { 20, 20 }, 0, { 20, 20 })); },
          [] (PanelRepaint& t) { t.setPlain ("a50", -7.0f); }, { bubbleRow, partBox ("band0") } },
        { "a bubble going away", [] (PanelRepaint& t) { auto& c = t.control ("band0"); c.mouseEnter (Mouse::event (c, { 20, 20 }, 0, { 20, 20 })); },
          [] (PanelRepaint& t) { auto& c = t.control ("band0"); c.mouseExit (Mouse::event (c, { 20, 20 }, 0, { 20, 20 })); },
          { bubbleRow } },
    };

    for (const auto& c : cases)
    {
        if (c.prepare)
            c.prepare (*this);
        settle();

        const auto before = render();
        const auto areas = repaintsOf ([&] { c.change (*this); });
        const auto after = render();

        EXPECT_FALSE (areas.isEmpty()) << c.what;
        EXPECT_FALSE (isWholePanel (areas)) << c.what << ": " << areas.getBounds().toString();
        for (const auto& area : c.mustCover)
            EXPECT_TRUE (areas.containsRectangle (area)) << c.what << ": " << area.toString() << " not in "
                                                         << areas.getBounds().toString();
        EXPECT_EQ (changedOutside (before, after, areas), 0) << c.what << ": a change outside the repainted areas";

        // Back to the defaults for the next case.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (p->getDefaultValue());
        for (const auto& control : panel->getControls())
            control->mouseExit (Mouse::event (*control, { 0, 0 }, 0, { 0, 0 }));
        panel->setMidiLearnState ({}, {});
        settle();
    }
}

TEST_F (PanelRepaint, TheLearnPulseRepaintsOnEveryTick)
{
    // Learning the preamp rings all three of its lamps.
    panel->setMidiLearnState ("preamp", {});
    panel->tick (1.0 / 30.0);

    for (int i = 0; i < 5; ++i)
    {
        const auto before = render();
        const auto areas = repaintsOf ([] {});
        for (const auto* part : { "preamp0", "preamp1", "preamp2" })
            EXPECT_TRUE (areas.containsRectangle (partBox (part).expanded (3))) << part << " " << i;
        EXPECT_FALSE (isWholePanel (areas)) << i;
        EXPECT_EQ (changedOutside (before, render(), areas), 0) << i;
    }
}

TEST_F (PanelRepaint, TheWholePanelWhileTheDimmingMovesThenNothing)
{
    parameter ("bypass").setValueNotifyingHost (1.0f);

    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (isWholePanel (repaintsOf ([] {}))) << "tick " << i;

    // The dimming settles within a few tenths of a second; then nothing repaints.
    settle();
    EXPECT_NEAR (panel->getDimLevel(), 0.15f, 1.0e-4f);
    EXPECT_TRUE (repaintsOf ([] {}).isEmpty());
}

TEST_F (PanelRepaint, NothingUnderAnOpaqueCover)
{
    // A cover over the input knob, above the panel among its siblings.
    const auto input = partBox ("input").expanded (12);
    Cover cover (input.toFloat().expanded (0.5f));
    cover.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (cover);

    EXPECT_TRUE (repaintsOf ([this] { setPlain ("inTrim", 9.0f); }).isEmpty()) << "repainted under the cover";

    // What it does not hide still repaints.
    EXPECT_TRUE (repaintsOf ([this] { setPlain ("outTrim", 9.0f); }).containsRectangle (partBox ("output")));

    // A hidden cover hides nothing.
    cover.setVisible (false);
    EXPECT_TRUE (repaintsOf ([this] { setPlain ("inTrim", -9.0f); }).containsRectangle (partBox ("input")));
    window.removeChildComponent (&cover);
}

TEST_F (PanelRepaint, AtAnInBetweenScaleTheArtIsResampledOnce)
{
    // The art at 125 % as resampling the 2x art on every paint drew it.
    juce::Image direct (juce::Image::ARGB, 1250, 625, true);
    {
        juce::Graphics g (direct);
        g.addTransform (juce::AffineTransform::scale (1.25f));
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (vindral::ui::panelImage ("bg", "jpg", true), { 0, 0, 1000, 500 }, juce::RectanglePlacement::stretchToFit);
    }

    const auto first = render (1.25f);
    const auto copies = panel->getScaledArt().size();
    EXPECT_GT (copies, 20) << "the background, the knobs, their shadows and the lit lamps";

    // Painting again makes no new copies and gives the same picture.
    const auto second = render (1.25f);
    EXPECT_EQ (panel->getScaledArt().size(), copies);
    EXPECT_EQ (changedOutside (first, second, {}), 0);

    // Away from the knobs, lamps and curve the picture is the background resampled
    // as before (a plate area of the top row, left of the preamp lamps).
    const juce::Rectangle<int> plate (200, 20, 200, 40);
    int differing = 0;
    for (int y = plate.getY(); y < plate.getBottom(); ++y)
        for (int x = plate.getX(); x < plate.getRight(); ++x)
        {
            const auto p = first.getPixelAt (x, y), q = direct.getPixelAt (x, y);
            differing += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                             + std::abs (p.getBlue() - q.getBlue()) > 6 ? 1 : 0;
        }
    EXPECT_EQ (differing, 0);
    kalvex::test::writePicture (first, "panel", "panel_125.png");

    // Another scale makes copies of its own; the copies of 125 % stay for a while.
    render (1.5f);
    EXPECT_GT (panel->getScaledArt().size(), copies);
    render (1.25f);
    render (0.75f);
    render (1.25f);
    EXPECT_LT (panel->getScaledArt().size(), 3 * copies) << "copies of old scales are dropped";
}

TEST_F (PanelRepaint, KnobsSweptThroughAllTheirFramesKeepABoundedNumberOfCopies)
{
    const auto sweep = [this] (const char* id)
    {
        for (int frame = 0; frame < 128; ++frame)
        {
            parameter (id).setValueNotifyingHost ((float) frame / 127.0f);
            render (1.25f);
            ASSERT_LE (panel->getScaledArt().size(), (int) vindral::ui::ScaledArt::maxCopies) << id << " " << frame;
        }
    };

    sweep ("a50");
    sweep ("a130");
    sweep ("a320");
}
} // namespace
