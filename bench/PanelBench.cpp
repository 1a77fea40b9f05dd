// The front panel repaints itself in full about 30 times a second: one paint
// (background, filmstrip frames, both response curves in the dual modes) must stay
// a small fraction of the 33 ms tick.

#include "core/KalvexProcessor.h"
#include "core/params/ParameterIds.h"
#include "ui/look/HelpTexts.h"
#include "ui/look/KalvexPanel.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_PanelPaint (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    const auto dual = state.range (1) != 0;

    KalvexProcessor processor;
    auto& tree = processor.getParameterTree();
    tree.getParameter (kalvex::ids::stereo)->setValueNotifyingHost (dual ? 0.5f : 0.0f);
    tree.getParameter (kalvex::ids::gainA[3])->setValueNotifyingHost (0.8f); // 800 Hz
    tree.getParameter (kalvex::ids::gainB[4])->setValueNotifyingHost (0.3f); // 2 kHz

    vindral::ui::KalvexPanel panel (processor, [] (const juce::String& id) { return vindral::ui::helpText (id); });
    panel.setSize (vindral::ui::KalvexPanel::panelWidth, vindral::ui::KalvexPanel::panelHeight);
    panel.tick (1.0 / 30.0);

    juce::Image image (juce::Image::ARGB, juce::roundToInt (1000 * scale), juce::roundToInt (500 * scale), true);
    const auto paint = [&]
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        panel.paintEntireComponent (g, false);
    };

    paint(); // decodes the images once, as the first paint in a host does

    for (auto _ : state)
        paint();
}
} // namespace

// arguments: display scale, dual mode (L/R: two curves)
BENCHMARK (BM_PanelPaint)->Args ({ 1, 0 })->Args ({ 1, 1 })->Args ({ 2, 1 })->Unit (benchmark::kMillisecond);
