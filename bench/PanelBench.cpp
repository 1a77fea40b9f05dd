// The front panel: one full paint (background, filmstrip frames, both response
// curves in the dual modes) must stay a small fraction of the 33 ms tick, and one
// tick of an untouched panel, with the paint it asks for, should cost next to
// nothing. Scales in percent: 100 and 200 draw the art as it is, 125 from copies
// resampled once for the scale.

#include "RecordingWindow.h"

#include "core/KalvexProcessor.h"
#include "core/params/ParameterIds.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/KalvexPanel.h"

#include <benchmark/benchmark.h>

namespace
{
/** A processor with a few values away from their defaults and its panel. */
struct PanelRig
{
    explicit PanelRig (bool dual)
    {
        auto& tree = processor.getParameterTree();
        tree.getParameter (kalvex::ids::stereo)->setValueNotifyingHost (dual ? 0.5f : 0.0f);
        tree.getParameter (kalvex::ids::gainA[3])->setValueNotifyingHost (0.8f);
        tree.getParameter (kalvex::ids::gainB[4])->setValueNotifyingHost (0.3f);

        panel.setSize (vindral::ui::KalvexPanel::panelWidth, vindral::ui::KalvexPanel::panelHeight);
        panel.tick (1.0 / 30.0);
    }

    KalvexProcessor processor;
    vindral::ui::KalvexPanel panel { processor, [] (const juce::String& id) { return vindral::ui::helpText (id); } };
};

void BM_PanelPaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0) / 100.0f;
    PanelRig rig (state.range (1) != 0);

    juce::Image image (juce::Image::ARGB, juce::roundToInt (1000 * scale), juce::roundToInt (500 * scale), true);
    const auto paint = [&]
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        rig.panel.paintEntireComponent (g, false);
    };

    paint(); // decodes the images (and resamples them for the scale) once, as the first paint in a host does

    for (auto _ : state)
        paint();
}

/** One tick of an untouched panel in a window at the scale, and the paint of what
    it asks to repaint. */
void BM_PanelIdleTick (benchmark::State& state)
{
    const auto scale = (float) state.range (0) / 100.0f;
    PanelRig rig (state.range (1) != 0);

    kalvex::bench::RecordingWindow window;
    window.setSize (juce::roundToInt (1000 * scale), juce::roundToInt (500 * scale));
    rig.panel.setTransform (juce::AffineTransform::scale (scale));
    window.addAndMakeVisible (rig.panel);
    window.show();
    window.paintEverything();

    for (int i = 0; i < 30; ++i) // a second of ticks: anything pending settles
    {
        rig.panel.tick (1.0 / 30.0);
        window.paintRepaints();
    }

    std::int64_t painted = 0;

    for (auto _ : state)
    {
        rig.panel.tick (1.0 / 30.0);
        painted += window.paintRepaints();
    }

    state.counters["pixelsPerTick"] = benchmark::Counter ((double) painted, benchmark::Counter::kAvgIterations);
    window.removeChildComponent (&rig.panel);
}
} // namespace

// arguments: display scale in percent, dual mode (L/R: two curves)
BENCHMARK (BM_PanelPaint)->Args ({ 100, 0 })->Args ({ 100, 1 })->Args ({ 125, 1 })->Args ({ 200, 1 })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PanelIdleTick)->Args ({ 100, 1 })->Args ({ 125, 1 })->Unit (benchmark::kMicrosecond);
