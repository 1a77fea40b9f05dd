#pragma once

// A desktop window without a native window whose peer keeps the areas it is asked
// to repaint, and paints just those into an image on request: what a host's window
// would paint after one tick, measured without a display.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kalvex::bench
{
class RecordingWindow : public juce::Component
{
public:
    /** The areas asked for since the last `paintRepaints`, in window pixels. */
    juce::RectangleList<int> repaints;

    /** Shows the window (no display needed) at its current size. */
    void show()
    {
        addToDesktop (0);
        setVisible (true);
        canvas = juce::Image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
    }

    /** Paints what was asked for (nothing when nothing was) as the window's peer
        would, and forgets it. Returns the number of pixels painted. */
    int paintRepaints()
    {
        if (repaints.isEmpty())
            return 0;

        auto painted = 0;
        for (const auto& r : repaints)
            painted += r.getWidth() * r.getHeight();

        {
            juce::Graphics g (canvas);
            g.reduceClipRegion (repaints);
            paintEntireComponent (g, true);
        }

        repaints.clear();
        return painted;
    }

    /** Paints the whole window. */
    void paintEverything()
    {
        repaints = getLocalBounds();
        paintRepaints();
    }

protected:
    juce::ComponentPeer* createNewPeer (int style, void*) override { return new Peer (*this, style); }

private:
    class Peer final : public juce::ComponentPeer
    {
    public:
        Peer (RecordingWindow& w, int windowStyle) : juce::ComponentPeer (w, windowStyle), window (w), area (w.getBounds()) {}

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
        void repaint (const juce::Rectangle<int>& r) override { window.repaints.add (r); }
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

    private:
        RecordingWindow& window;
        juce::Rectangle<int> area;
    };

    juce::Image canvas;
};
} // namespace kalvex::bench
