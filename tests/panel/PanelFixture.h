/*
 * Lets tests drive the front panel headless and record what a host would hear from it. The fixture
 * owns a clock, a processor and a panel that works on both; SetUp builds the panel and TearDown
 * drops it, while the processor keeps its parameter values. Synthesised mouse events call a
 * control's handlers directly, the control changes its parameter, and a log attached to that
 * parameter notes gestures and values in order. The log records from its construction on, so
 * preparatory changes belong before it.
 */
#pragma once

#include "core/KalvexProcessor.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/KalvexPanel.h"
#include "support/ManualClock.h"
#include "support/ParameterMoves.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kalvex::test
{
/** A processor with its front panel, 1000 x 500, rendered headless. */
class PanelFixture : public ::testing::Test
{
public:
    void SetUp() override
    {
        panel = std::make_unique<vindral::ui::KalvexPanel> (processor, [] (const juce::String& id)
                                                            { return vindral::ui::helpText (id); }, clock);
        panel->setSize (vindral::ui::KalvexPanel::panelWidth, vindral::ui::KalvexPanel::panelHeight);
    }

    void TearDown() override { panel.reset(); }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return parameterIn (processor.getParameterTree(), id); }

    /** Sets a parameter to a plain value (dB, choice index, 0/1). */
    void setPlain (const juce::String& id, float plainValue) { setWithoutGesture (parameter (id), plainValue); }

    float plain (const juce::String& id) { return plainValueOf (parameter (id)); }

    vindral::ui::KalvexPanel::Control& control (const juce::String& partName)
    {
        for (const auto& c : panel->getControls())
            if (c->getPartName() == partName)
                return *c;

        // ASSERT macros return void and cannot be used in a function that returns a reference, so
        // the failure is recorded and the first control handed back for the test to go on with.
        ADD_FAILURE() << "no control " << partName;
        return *panel->getControls().front();
    }

    /** The panel painted at a display scale (2 paints the 2x art). */
    juce::Image render (float scale = 1.0f)
    {
        return panel->createComponentSnapshot (panel->getLocalBounds(), true, scale);
    }

    /** Writes the picture into the tests' output folder ("panel"), for people to look at. */
    static void save (const juce::Image& image, const juce::String& name) { writePicture (image, "panel", name); }

    ManualClock clock;   ///< the panel's tick time; tests advance it
    KalvexProcessor processor;
    // Declared last so that it is destroyed first: it works on the clock and processor above.
    std::unique_ptr<vindral::ui::KalvexPanel> panel;
};

/** Records what a parameter tells its listeners: "begin", "end" and "set <value>". */
class GestureLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    // The parameter keeps a bare pointer to this log, so the log must go before the parameter
    // does.
    ~GestureLog() override { parameter.removeListener (this); }

    std::vector<std::string> events;

    /** Whether every begin has its end. */
    bool balanced() const
    {
        int open = 0;
        for (const auto& e : events)
        {
            open += e == "begin" ? 1 : (e == "end" ? -1 : 0);
            // Gestures on one parameter may not nest: begin, begin, end, end reaches 2 and fails,
            // and an end with no begin reaches -1.
            if (open < 0 || open > 1)
                return false;
        }
        return open == 0;
    }

    // Expected and recorded values both pass through this, so they are compared to four decimals:
    // 0.5625 becomes "set 0.5625".
    static std::string set (float v) { return "set " + juce::String (v, 4).toStdString(); }

private:
    void parameterValueChanged (int, float v) override { events.push_back (set (v)); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
};

/** Synthesised mouse events on a component. */
struct Mouse
{
    static constexpr auto left = juce::ModifierKeys::leftButtonModifier;
    static constexpr auto right = juce::ModifierKeys::rightButtonModifier;
    static constexpr auto shift = juce::ModifierKeys::shiftModifier;
    static constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;
    static constexpr auto alt = juce::ModifierKeys::altModifier;

    // Positions are local to the component. downAt stays the press point through a whole drag, so
    // that handlers can measure the distance from it, and mods must include the button while it is
    // held.
    static juce::MouseEvent event (juce::Component& c, juce::Point<float> at, int mods, juce::Point<float> downAt,
                                   int clicks = 1, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (mods),
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &c, &c, now, downAt, now, clicks, dragged };
    }

    static juce::Point<float> centre (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

    /** Press at the centre with the modifiers (plus the given button), drag by dy, release. */
    static void pressDragRelease (juce::Component& c, int mods, float dy, int button = left)
    {
        const auto p = centre (c);
        c.mouseDown (event (c, p, mods | button, p));
        // With dy 0 no drag is sent and the release is not marked as dragged, which is what makes
        // click a plain press.
        if (dy != 0.0f)
            c.mouseDrag (event (c, p.translated (0.0f, dy), mods | button, p, 1, true));
        // mods goes without the button, which is up by now.
        c.mouseUp (event (c, p.translated (0.0f, dy), mods, p, 1, dy != 0.0f));
    }

    static void click (juce::Component& c, int mods, int button = left) { pressDragRelease (c, mods, 0.0f, button); }

    static void doubleClick (juce::Component& c)
    {
        const auto p = centre (c);
        c.mouseDown (event (c, p, left, p, 1));
        c.mouseUp (event (c, p, 0, p, 1));
        c.mouseDown (event (c, p, left, p, 2));
        c.mouseUp (event (c, p, 0, p, 2));
        // JUCE calls this after the second release, so the two presses arrive as plain ones first.
        c.mouseDoubleClick (event (c, p, left, p, 2));
    }

    static void wheel (juce::Component& c, int mods, float deltaY, float deltaX = 0.0f, bool reversed = false)
    {
        const auto p = centre (c);
        // Zeroed, so the fields not set below, such as isSmooth, stay false.
        juce::MouseWheelDetails w {};
        w.deltaX = deltaX;
        w.deltaY = deltaY;
        w.isReversed = reversed;
        c.mouseWheelMove (event (c, p, mods, p), w);
    }
};
} // namespace kalvex::test
