#pragma once

// A desktop window for interface tests that look at what gets repainted: its native
// peer has no native window and records every area it is asked to repaint (in the
// window's coordinates) instead of painting it.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kalvex::test
{
/** A peer without a native window that records the areas it is asked to repaint. */
class RecordingPeer final : public juce::ComponentPeer
{
public:
    RecordingPeer (juce::Component& c, int windowStyle, juce::RectangleList<int>& log)
        : juce::ComponentPeer (c, windowStyle), area (c.getBounds()), repaints (log)
    {
    }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { area = newBounds; }
    juce::Rectangle<int> getBounds() const override { return area; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + area.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - area.getPosition().toFloat(); }
    using juce::ComponentPeer::localToGlobal;
    using juce::ComponentPeer::globalToLocal;
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return area.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return true; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
    void repaint (const juce::Rectangle<int>& r) override { repaints.add (r); }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

private:
    juce::Rectangle<int> area;
    juce::RectangleList<int>& repaints;
};

class RecordingWindow : public juce::Component
{
public:
    /** Every area asked for since the test last cleared it. */
    juce::RectangleList<int> repaints;

protected:
    juce::ComponentPeer* createNewPeer (int style, void*) override { return new RecordingPeer (*this, style, repaints); }
};

} // namespace kalvex::test
