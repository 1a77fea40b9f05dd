// The main of every test executable: a private, temporary HOME and XDG folders
// (tests never touch a real user's files), JUCE initialised on this thread, which
// becomes the message thread, then GoogleTest.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/PrivateHome.h"
#include "support/XErrors.h"

#include <cstdlib>
#include <string>


int main (int argc, char** argv)
{
    const auto home = kalvex::test::usePrivateHome ("kalvex-test");

    if (home.empty())
        return 2;

    testing::InitGoogleTest (&argc, argv);
    kalvex::test::ignoreXErrors();

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (std::getenv ("KALVEX_KEEP_TEST_HOME") == nullptr)
        juce::File (home).deleteRecursively();

    return result;
}
