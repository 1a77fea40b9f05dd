#pragma once

// A top-level window for interface tests that need keyboard focus but not the
// display server.
//
// JUCE gives a component the keyboard focus only while its window's native peer
// holds the system's input focus. Every test process shares one X server, so
// under a parallel test run another process's window can take the input focus at
// any moment, and with it the focus the test is looking at. A HeadlessWindow sits
// on the desktop with a peer of its own that never touches the display and counts
// as focused: focus moves between its components exactly as JUCE moves it inside a
// focused window, and nothing outside the test process can take it away. A test
// can still take the focus away and give it back the way a host does, through the
// peer (see HeadlessPeer::focused).
// Nothing is drawn to a screen; tests render components into images themselves.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kalvex::test
{
/** A native peer without a native window: placed where its component says, never
    minimised, holding the input focus unless a test says otherwise, painting nowhere. */
class HeadlessPeer final : public juce::ComponentPeer
{
public:
    HeadlessPeer (juce::Component& c, int windowStyle)
        : juce::ComponentPeer (c, windowStyle), area (c.getBounds())
    {
    }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool isNowFullScreen) override
    {
        area = newBounds;
        fullScreen = isNowFullScreen;
    }
    juce::Rectangle<int> getBounds() const override { return area; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + area.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - area.getPosition().toFloat(); }
    using juce::ComponentPeer::localToGlobal;
    using juce::ComponentPeer::globalToLocal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool shouldBeFullScreen) override { fullScreen = shouldBeFullScreen; }
    bool isFullScreen() const override { return fullScreen; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> localPos, bool) const override { return area.withZeroOrigin().contains (localPos); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return true; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return focused; }
    void grabFocus() override
    {
        if (grantsFocus)
            focused = true;
    }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
    void repaint (const juce::Rectangle<int>& r) override
    {
        if (repaintLog != nullptr)
            repaintLog->add (r);
    }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

    /** Whether the window holds the input focus (true unless a test takes it away,
        as a host does when it moves the system focus elsewhere). */
    bool focused = true;

    /** Whether a focus request of the window is granted at once (false plays a
        window the system will not focus yet, such as one not yet on screen). */
    bool grantsFocus = true;

    /** Where the areas the window is asked to repaint are recorded (in the window's
        coordinates), or null to forget them. */
    juce::RectangleList<int>* repaintLog = nullptr;

private:
    juce::Rectangle<int> area;
    bool fullScreen = false;
};

/** A component that goes on the desktop with a HeadlessPeer: use it in place of a
    plain component added to the desktop when a test looks at keyboard focus. */
class HeadlessWindow : public juce::Component
{
public:
    /** Gives the window its bounds and puts it, visible, on the desktop. */
    void show (juce::Rectangle<int> bounds)
    {
        setBounds (bounds);
        addToDesktop (0);
        setVisible (true);
    }

protected:
    juce::ComponentPeer* createNewPeer (int windowStyle, void*) override
    {
        return new HeadlessPeer (*this, windowStyle);
    }
};
} // namespace kalvex::test
