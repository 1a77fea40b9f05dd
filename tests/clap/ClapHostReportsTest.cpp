// What the plug-in tells a CLAP host about itself: no change reported for a state
// load that changes nothing and no parameter edits for a state the host loads, the
// editor's resize hints, and the host's own name in the plug-in's log.

#include "online/Diagnostics.h"
#include "support/HostedPlugin.h"

#include <gtest/gtest.h>

#ifdef KALVEX_CLAP_FILE

#include "ClapHost.h"

using namespace kalvex::test;

namespace
{
/** Loads the state into the (active) instance as a host opening a session does,
    lets the plug-in deliver whatever it has to say, and returns what it reported. */
juce::StringArray reportsOfLoading (ClapInstance& clap, const juce::MemoryBlock& state)
{
    clap.pump (100);
    clap.clearReports();
    EXPECT_TRUE (clap.loadState (state));
    clap.pump (300);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    clap.process (buffer, 512);
    clap.pump (100);
    return clap.reports();
}

/** The state of an instance whose "A 800" the host set to a normalised value. */
juce::MemoryBlock stateWithA800At (double normalised)
{
    ClapInstance clap;
    EXPECT_TRUE (clap.activate (48000.0, 512));
    const auto a800 = clap.parameterNamed ("A 800");
    EXPECT_TRUE (a800.has_value());

    if (a800.has_value() && normalised != a800->default_value)
    {
        clap.queueParameter (a800->id, normalised);
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        clap.process (buffer, 512);
        clap.pump (50);
    }

    return clap.saveState().value_or (juce::MemoryBlock());
}
} // namespace

TEST (ClapHostReports, AStateLoadReportsOnlyWhatChanged)
{
    const auto untouched = stateWithA800At (0.5);
    const auto boosted = stateWithA800At (0.8125); // +5 dB
    ASSERT_GT (untouched.getSize(), 0u);
    ASSERT_GT (boosted.getSize(), 0u);

    struct Case
    {
        const char* what;
        const juce::MemoryBlock* before; // loaded first; nullptr: a new instance
        const juce::MemoryBlock* loaded;
        const char* expected;
    };

    const Case cases[] {
        { "a new instance given the state it has", nullptr, &untouched, "" },
        { "its own state loaded again", &boosted, &boosted, "" },
        // The host loaded the values itself: no parameter events, no rescan, nothing
        // marked dirty.
        { "a new instance given a session's state", nullptr, &boosted, "" },
        { "a state that changes a value", &boosted, &untouched, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ClapInstance clap;
        ASSERT_NE (clap.plugin(), nullptr);
        ASSERT_TRUE (clap.activate (48000.0, 512));

        if (c.before != nullptr)
            reportsOfLoading (clap, *c.before);

        EXPECT_EQ (reportsOfLoading (clap, *c.loaded).joinIntoString (", "), c.expected);
        EXPECT_TRUE (clap.logged().isEmpty()) << clap.logged().joinIntoString ("\n");
    }

    // The loaded value is there all the same.
    ClapInstance clap;
    ASSERT_TRUE (clap.loadState (boosted));
    EXPECT_EQ (clap.currentText ("A 800"), "+5.0");
}

TEST (ClapHostReports, TheEditorsResizeHintsLetTheHostResize)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    ClapInstance clap;
    ASSERT_NE (clap.plugin(), nullptr);
    ASSERT_TRUE (clap.createGui());
    auto* gui = clap.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);

    clap_gui_resize_hints hints {};
    ASSERT_TRUE (gui->get_resize_hints (clap.plugin(), &hints));
    EXPECT_TRUE (hints.can_resize_horizontally);
    EXPECT_TRUE (hints.can_resize_vertically);
    EXPECT_TRUE (hints.preserve_aspect_ratio);
    EXPECT_EQ (hints.aspect_ratio_width, 50u) << "1000 x 540";
    EXPECT_EQ (hints.aspect_ratio_height, 27u);
    EXPECT_TRUE (gui->can_resize (clap.plugin()));

    // What the host asks for, and the size within 75 % to 200 % at the ratio it gets.
    struct Case
    {
        uint32_t width, height, expectedWidth, expectedHeight;
    };

    const Case cases[] {
        { 1500, 810, 1500, 810 },
        { 1600, 1000, 1852, 1000 }, // the height, within the limits, sets the width
        { 5000, 5000, 2000, 1080 },
        { 100, 100, 750, 405 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        auto width = c.width, height = c.height;
        ASSERT_TRUE (gui->adjust_size (clap.plugin(), &width, &height));
        EXPECT_EQ (width, c.expectedWidth);
        EXPECT_EQ (height, c.expectedHeight);
    }

    ASSERT_TRUE (gui->set_size (clap.plugin(), 1500, 810));
    clap.pump (100);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (clap.plugin(), &width, &height));
    EXPECT_EQ (width, 1500u);
    EXPECT_EQ (height, 810u);
}

TEST (ClapHostReports, TheLogNamesTheHostByTheNameItGives)
{
    ClapInstance clap;
    ASSERT_NE (clap.plugin(), nullptr);

    const auto log = velk::diag::logFile();
    EXPECT_TRUE (waitFor ([&] { return log.loadFileAsString().contains ("(CLAP) in KALVEX test host"); }, 5000))
        << log.loadFileAsString();
}

#endif
