#pragma once

// A desktop window without a native window whose peer keeps the areas it is asked
// to repaint (the tests' recording window), and paints just those into an image on
// request: what a host's window would paint after one tick, measured without a
// display.

#include "support/RecordingWindow.h"

namespace kalvex::bench
{
class RecordingWindow : public kalvex::test::RecordingWindow
{
public:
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

private:
    juce::Image canvas;
};
} // namespace kalvex::bench
