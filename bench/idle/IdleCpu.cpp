// What an open editor costs while nobody touches it: the editor in a real desktop
// window (run it under Xvfb), the message loop running, and the CPU time of the
// whole process over a stretch of wall time, from getrusage.
//
//   kalvex_idle_cpu [--scale 1.25] [--seconds 8] [--overlay none|browser|quickstart|about|card]
//
// Prints one line: scale, overlay, seconds, CPU seconds and the share of one core.

#include "core/KalvexProcessor.h"
#include "core/settings/Settings.h"
#include "ui/editor/KalvexEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <dlfcn.h>

#include <cstdio>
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

/** Without a window manager (Xvfb) some atoms JUCE sets on its windows do not exist;
    ignore X errors the way a host does instead of Xlib's default exit. */
void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

int run (float scale, double seconds, const std::string& overlay)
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
    const char* base = std::getenv ("TMPDIR");
    std::string home = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/kalvex-idle-XXXXXX";

    if (mkdtemp (home.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        return 2;
    }

    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);

    const auto scale = (float) std::atof (argument (argc, argv, "--scale", "1"));
    const auto seconds = std::atof (argument (argc, argv, "--seconds", "8"));
    const std::string overlay = argument (argc, argv, "--overlay", "none");

    ignoreXErrors();

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = run (scale, seconds, overlay);
    }

    juce::File (home).deleteRecursively();
    return result;
}
