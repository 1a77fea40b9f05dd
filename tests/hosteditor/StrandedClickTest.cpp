// A click the host's loop is never woken for. Xlib reads every event waiting on the
// X connection whenever it waits for an answer from the server (JUCE asks for the
// focus or a window's attributes from ordinary message callbacks); the socket is
// then quiet, so a host that polls it never calls the plug-in for those events. In
// Ardour a click on the SAVE AS card's save key did nothing until the next click.
// Here the loop simply never wakes the plug-in for its X connection: a click sent
// into the view must still be answered, within a few of the editor's ticks.

#include "DirectVst3Host.h"

#include "core/settings/Settings.h"

#include <gtest/gtest.h>

using namespace kalvex::test;

TEST (StrandedClick, AClickTheHostsLoopIsNotWokenForIsAnsweredWithinTicks)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    // No quick start over the top bar.
    velk::settings::file()->setValue (velk::settings::keys::quickStartSeen, true);
    ASSERT_TRUE (velk::settings::file()->saveIfNeeded());
    const auto nextKey = nextPresetKeyInView();
    ASSERT_NE (nextKey, juce::Point<int>());

    Vst3Module module;
    ASSERT_NE (module.factory(), nullptr);
    SharedRunLoop loop;
    HostFrame frame (loop);
    DirectInstance instance (module);
    ASSERT_TRUE (instance.isValid());

    RecordingHandler handler;
    instance.setComponentHandler (handler);
    const auto program = instance.programParameterId();
    ASSERT_GE (program, 0);

    ASSERT_TRUE (instance.openView (frame));
    loop.run (500);

    for (auto fd : loop.registeredFds())
        if (isXConnection (fd))
            loop.muted.insert (fd);

    ASSERT_EQ (loop.muted.size(), 1u) << "the plug-in's X connection is on the host's loop";
    handler.calls.clear();

    // The next-preset key: the host hears of the program the click loads.
    ASSERT_TRUE (instance.clickInView (frame, nextKey));
    const auto edit = "edit " + juce::String (program) + " ";
    EXPECT_TRUE (runUntil (loop, [&] { return handler.calls.joinIntoString ("\n").contains (edit); }, 1000))
        << "the click was not answered: " << handler.calls.joinIntoString ("\n");

    instance.closeView();
}
