// What an open editor costs while nobody touches it: the editor in a real desktop
// window (run it under Xvfb), the message loop running, and the CPU time of the
// whole process over a stretch of wall time, from getrusage.
//
//   kalvex_idle_cpu [--scale 1.25] [--seconds 8] [--overlay none|browser|quickstart|about|card]
//   kalvex_idle_cpu [--scale 1.25] --clicks 10
//
// Prints one line: scale, overlay, seconds, CPU seconds and the share of one core.
// With --clicks, opens the preset browser (kept open) and clicks that many rows
// one after another, each click reaching the window as input does (through the
// message queue, then the window's peer), 150 ms apart; prints how many rows were
// loaded within 2 s of their click and the slowest answer.

#include "../MessagePump.h"
#include "support/PrivateHome.h"
#include "support/XErrors.h"

#include "core/KalvexProcessor.h"
#include "core/settings/Settings.h"
#include "ui/editor/KalvexEditor.h"
#include "ui/presets/PresetBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

const char* argument (int argc, char** argv, const char* name, const char* fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], name) == 0)
            return argv[i + 1];

    return fallback;
}

void pump (int milliseconds)
{
    kalvex::bench::pumpMessages (milliseconds);
}

/** Clicks rows of the open browser; returns 0 when every click loaded its row. */
int clickRows (KalvexProcessor& processor, KalvexEditor& editor, juce::Component& window, int clicks)
{
    auto* browser = editor.getPresetBrowser();
    auto* peer = window.getPeer();

    if (browser == nullptr || peer == nullptr)
    {
        std::fprintf (stderr, "no browser or no window\n");
        return 2;
    }

    int answered = 0;
    double slowest = 0.0;

    for (int i = 0; i < clicks; ++i)
    {
        const auto items = browser->visibleItems();
        const auto row = 1 + i % juce::jmax (1, juce::jmin ((int) items.size(), browser->rowsVisible()) - 1);
        const auto expected = items[(size_t) row]->name;
        const auto at = window.getLocalPoint (browser, browser->rowBounds (row).getCentre().toFloat());
        const auto start = juce::Time::getMillisecondCounterHiRes();

        auto handled = std::make_shared<double> (0.0);

        juce::MessageManager::callAsync ([peer, at, handled]
        {
            *handled = juce::Time::getMillisecondCounterHiRes();
            const auto now = juce::Time::currentTimeMillis();
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                    juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 40);
        });

        auto loaded = false;
        while (! loaded && juce::Time::getMillisecondCounterHiRes() - start < 2000.0)
        {
            pump (5);
            loaded = processor.getPlatform().identity().name == expected;
        }

        if (std::getenv ("KALVEX_IDLE_VERBOSE") != nullptr)
            std::printf ("  click %d: %s after %.0f ms (the click reached the window after %.0f ms)\n", i,
                         loaded ? "loaded" : "not loaded", juce::Time::getMillisecondCounterHiRes() - start,
                         *handled > 0.0 ? *handled - start : -1.0);

        if (loaded)
        {
            ++answered;
            slowest = juce::jmax (slowest, juce::Time::getMillisecondCounterHiRes() - start);
        }

        pump (150);
    }

    std::printf ("%d of %d row clicks loaded within 2 s; slowest %.0f ms\n", answered, clicks, slowest);
    std::fflush (stdout);
    return answered == clicks ? 0 : 1;
}

int run (float scale, double seconds, const std::string& overlay, int clicks)
{
    // The quick start opens by itself on a first run; only the "quickstart" case wants it.
    auto& settings = *velk::settings::file();
    settings.setValue (velk::settings::keys::quickStartSeen, true);
    settings.saveIfNeeded();

    KalvexProcessor processor;
    auto editor = std::make_unique<KalvexEditor> (processor);
    editor->setUiScale (scale, false);

    // A plain desktop window holding the editor, as a host's window does.
    juce::Component window;
    window.setBounds (editor->getLocalBounds().withPosition (40, 40));
    window.addToDesktop (0);
    window.addAndMakeVisible (*editor);
    window.setVisible (true);
    pump (500);

    if (clicks > 0)
    {
        editor->setKeepPresetListOpen (true);
        editor->showPresetBrowser (true);
        pump (1500);
        const auto result = clickRows (processor, *editor, window, clicks);
        window.removeChildComponent (editor.get());
        editor.reset();
        window.removeFromDesktop();
        return result;
    }

    if (overlay == "browser")
        editor->showPresetBrowser (true);
    else if (overlay == "quickstart")
        editor->showQuickStart (true);
    else if (overlay == "about")
        editor->showAbout();
    else if (overlay == "card")
        editor->showSaveAs();
    else if (overlay != "none")
    {
        std::fprintf (stderr, "unknown overlay %s\n", overlay.c_str());
        return 2;
    }

    pump (1500); // first paints, decoding, the overlay's snapshot

    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    const auto cpuStart = processCpuSeconds();
    pump ((int) (seconds * 1000.0));
    const auto cpu = processCpuSeconds() - cpuStart;
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 0.001;

    std::printf ("scale %.2f  overlay %-10s  wall %.2f s  cpu %.3f s  = %.1f %% of one core\n",
                 (double) scale, overlay.c_str(), wall, cpu, 100.0 * cpu / wall);
    std::fflush (stdout);

    window.removeChildComponent (editor.get());
    editor.reset();
    window.removeFromDesktop();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = kalvex::test::usePrivateHome ("kalvex-idle");

    if (home.empty())
        return 2;

    const auto scale = (float) std::atof (argument (argc, argv, "--scale", "1"));
    const auto seconds = std::atof (argument (argc, argv, "--seconds", "8"));
    const std::string overlay = argument (argc, argv, "--overlay", "none");
    const auto clicks = std::atoi (argument (argc, argv, "--clicks", "0"));

    kalvex::test::ignoreXErrors();

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = run (scale, seconds, overlay, clicks);
    }

    juce::File (home).deleteRecursively();
    return result;
}
