#pragma once

// A desktop window for interface tests that look at what gets repainted: its native
// peer (a HeadlessPeer) has no native window and records every area it is asked to
// repaint (in the window's coordinates) instead of painting it.

#include "support/HeadlessWindow.h"

namespace kalvex::test
{
class RecordingWindow : public juce::Component
{
public:
    /** Every area asked for since the test last cleared it. */
    juce::RectangleList<int> repaints;

protected:
    juce::ComponentPeer* createNewPeer (int style, void*) override
    {
        auto* peer = new HeadlessPeer (*this, style);
        peer->repaintLog = &repaints;
        return peer;
    }
};
} // namespace kalvex::test
