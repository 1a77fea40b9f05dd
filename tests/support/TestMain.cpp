// The main of every test executable: a private, temporary HOME and XDG folders
// (tests never touch a real user's files), JUCE initialised on this thread, which
// becomes the message thread, then GoogleTest.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace
{
std::string makeTemporaryHome()
{
    const char* base = std::getenv ("TMPDIR");
    std::string pattern = std::string (base != nullptr && *base != 0 ? base : "/tmp") + "/kalvex-test-XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::exit (2);
    }

    return pattern;
}

/** Hosts install an X error handler; a bare test process has Xlib's default one,
    which exits on the first error. Without a window manager (Xvfb) some of the
    atoms JUCE sets on its windows do not exist, so a shown window would end the
    test. Ignore X errors the way a host does. */
void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}

void pointUserFoldersAt (const std::string& home)
{
    setenv ("HOME", home.c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv ("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = makeTemporaryHome();
    pointUserFoldersAt (home);

    testing::InitGoogleTest (&argc, argv);
    ignoreXErrors();

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (std::getenv ("KALVEX_KEEP_TEST_HOME") == nullptr)
        juce::File (home).deleteRecursively();

    return result;
}
