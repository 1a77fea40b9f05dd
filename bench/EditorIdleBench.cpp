// The whole editor in a window, left alone, with and without an overlay open: one
// tick of its timers with the paint it asks for (next to nothing), and one full
// paint of the window (what any change under an overlay used to cost on every tick).

#include "MessagePump.h"
#include "RecordingWindow.h"

#include "core/KalvexProcessor.h"
#include "core/settings/Settings.h"
#include "ui/editor/KalvexEditor.h"

#include <benchmark/benchmark.h>

namespace
{
enum Overlay
{
    none,
    browser,
    about,
    quickStart,
    card
};

/** The editor at a scale in a window, with an overlay open. */
struct EditorRig
{
    EditorRig (float scale, int overlay)
    {
        // A first run would open the quick start by itself.
        auto& settings = *velk::settings::file();
        settings.setValue (velk::settings::keys::quickStartSeen, true);
        settings.saveIfNeeded();

        editor = std::make_unique<KalvexEditor> (processor);
        editor->setUiScale (scale, false);
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.show();
        window.paintEverything();

        switch (overlay)
        {
            case browser:    editor->showPresetBrowser (true); break;
            case about:      editor->showAbout(); break;
            case quickStart: editor->showQuickStart (true); break;
            case card:       editor->showSaveAs(); break;
            default:         break;
        }

        kalvex::bench::pumpMessages (50);
        window.paintEverything();
    }

    ~EditorRig()
    {
        window.removeChildComponent (editor.get());
        editor.reset();
        kalvex::bench::pumpMessages (20);
    }

    /** One tick of the editor's and the panel's timers. */
    void tick()
    {
        editor->timerCallback();
        editor->getPanel().tick (1.0 / 30.0);
    }

    KalvexProcessor processor;
    std::unique_ptr<KalvexEditor> editor;
    kalvex::bench::RecordingWindow window;
};

void BM_EditorIdleTick (benchmark::State& state)
{
    EditorRig rig ((float) state.range (0) / 100.0f, (int) state.range (1));

    for (int i = 0; i < 30; ++i)
    {
        rig.tick();
        rig.window.paintRepaints();
    }

    std::int64_t painted = 0;

    for (auto _ : state)
    {
        rig.tick();
        painted += rig.window.paintRepaints();
    }

    state.counters["pixelsPerTick"] = benchmark::Counter ((double) painted, benchmark::Counter::kAvgIterations);
}

void BM_EditorFullPaint (benchmark::State& state)
{
    EditorRig rig ((float) state.range (0) / 100.0f, (int) state.range (1));

    for (auto _ : state)
        rig.window.paintEverything();
}
} // namespace

// arguments: UI scale in percent, overlay (0 none, 1 browser, 2 About card, 3 quick start, 4 metadata card)
BENCHMARK (BM_EditorIdleTick)->ArgsProduct ({ { 100, 125 }, { none, browser, about, quickStart, card } })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorFullPaint)->ArgsProduct ({ { 100, 125 }, { none, browser, card } })->Unit (benchmark::kMillisecond);
