// The editor left alone in a window, with and without an overlay open: a tick of
// its timers asks for no repaint at all, and under an overlay's opaque card (or the
// metadata card) the panel does not repaint what nobody can see. The window's peer
// records every repaint it is asked for.

#include "EditorRig.h"
#include "support/RecordingWindow.h"

#include "ui/look/GlassOverlay.h"
#include "ui/presets/PresetMetaPlate.h"

namespace
{
using namespace kalvex::test;

enum class Overlay
{
    none,
    browser,
    quickStart,
    about,
    card
};

const char* nameOf (Overlay o)
{
    switch (o)
    {
        case Overlay::browser:    return "browser";
        case Overlay::quickStart: return "quick start";
        case Overlay::about:      return "About card";
        case Overlay::card:       return "metadata card";
        case Overlay::none:       return "none";
    }

    return "";
}

class EditorIdle : public EditorRig
{
protected:
    ~EditorIdle() override { unplace(); }

    /** The editor at a scale in the recording window, with one overlay open. */
    void place (float scale, Overlay overlay)
    {
        pump (); // a first start opens the quick start by itself
        editor->closeOverlay();
        editor->setUiScale (scale, false);

        window.setBounds (0, 0, editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (0);
        window.setVisible (true);

        switch (overlay)
        {
            case Overlay::browser:    editor->showPresetBrowser (true); break;
            case Overlay::quickStart: editor->showQuickStart (true); break;
            case Overlay::about:      editor->showAbout(); break;
            case Overlay::card:       editor->showSaveAs(); break;
            case Overlay::none:       break;
        }

        pump (100);
        for (int i = 0; i < 10; ++i)
            tick();
    }

    void unplace()
    {
        if (editor != nullptr && editor->getParentComponent() == &window)
            window.removeChildComponent (editor);

        window.removeFromDesktop();
    }

    /** One tick of the editor's and the panel's timers; what it asked to repaint. */
    juce::RectangleList<int> tick()
    {
        window.repaints.clear();
        editor->timerCallback();
        editor->getPanel().tick (1.0 / 30.0);
        return window.repaints;
    }

    RecordingWindow window;
};

TEST_F (EditorIdle, AnIdleTickRepaintsNothingWithOrWithoutAnOverlay)
{
    for (const auto scale : { 1.0f, 1.25f })
    {
        for (const auto overlay : { Overlay::none, Overlay::browser, Overlay::quickStart, Overlay::about, Overlay::card })
        {
            close();
            unplace();
            open();
            place (scale, overlay);

            for (int i = 0; i < 30; ++i)
            {
                const auto areas = tick();
                ASSERT_TRUE (areas.isEmpty()) << nameOf (overlay) << " at " << scale << ", tick " << i << ": "
                                              << areas.getBounds().toString();
            }
        }
    }
}

TEST_F (EditorIdle, NothingRepaintsUnderTheMetadataCard)
{
    place (1.0f, Overlay::card);

    for (const auto* id : { "a50", "a2k", "inTrim", "preamp", "hpf", "sa800" })
    {
        const auto& p = param (id);
        const auto areas = [&]
        {
            setWithoutGesture (param (id), p.convertFrom0to1 (p.getValue() > 0.5f ? 0.0f : 1.0f));
            return tick();
        }();

        EXPECT_TRUE (areas.isEmpty()) << id << ": " << areas.getBounds().toString();
    }
}

TEST_F (EditorIdle, UnderAGlassCardOnlyWhatShowsThroughTheVeilRepaints)
{
    place (1.0f, Overlay::about);
    auto* overlay = editor->getOverlay();
    ASSERT_NE (overlay, nullptr);

    // The card in window coordinates, clear of its rounded corners.
    const auto card = window.getLocalArea (overlay, overlay->getContentBounds().toFloat()).reduced (16.0f).toNearestInt();

    for (const auto* id : { "a50", "a800", "a12k", "inTrim", "outTrim", "drive", "focus", "hpf", "lpf", "stereo" })
    {
        const auto& p = param (id);
        setWithoutGesture (param (id), p.convertFrom0to1 (p.getValue() > 0.5f ? 0.0f : 1.0f));
        const auto areas = tick();

        for (const auto& area : areas)
            EXPECT_FALSE (area.intersects (card)) << id << ": " << area.toString() << " lies under the card " << card.toString();
    }

    // What the veil shows does repaint: the EQ IN lamp lies above the About card.
    auto& lamp = *editor->getPanel().findControl ("eqIn");
    const auto lampArea = window.getLocalArea (&lamp, lamp.getLocalBounds());
    ASSERT_FALSE (lampArea.intersects (card));
    const auto areas = [&]
    {
        setWithoutGesture (param ("eqIn"), plain ("eqIn") > 0.5f ? 0.0f : 1.0f);
        return tick();
    }();
    EXPECT_TRUE (areas.containsRectangle (lampArea));
}
} // namespace
