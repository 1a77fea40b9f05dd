// A click the host's loop is never woken for. Xlib reads every event waiting on the
// X connection whenever it waits for an answer from the server (JUCE asks for the
// focus or a window's attributes from ordinary message callbacks); the socket is
// then quiet, so a host that polls it never calls the plug-in for those events. In
// Ardour a click on the SAVE AS card's save key did nothing until the next click.
// Here the loop simply never wakes the plug-in for its X connection: a click sent
// into the view must still be answered, within a few of the editor's ticks.

#include "DirectVst3Host.h"

#include <gtest/gtest.h>

using namespace kalvex::test;

TEST (StrandedClick, AClickTheHostsLoopIsNotWokenForIsAnsweredWithinTicks)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    EditorInHost host;
    ASSERT_TRUE (host.isReady());
    ASSERT_NE (host.nextKey, juce::Point<int>());
    ASSERT_GE (host.program, 0);
    auto& loop = host.loop;

    for (auto fd : loop.registeredFds())
        if (isXConnection (fd))
            loop.muted.insert (fd);

    ASSERT_EQ (loop.muted.size(), 1u) << "the plug-in's X connection is on the host's loop";

    // The next-preset key: the host hears of the program the click loads.
    ASSERT_TRUE (host.instance.clickInView (host.frame, host.nextKey));
    const auto edit = "edit " + juce::String (host.program) + " ";
    EXPECT_TRUE (runUntil (loop, [&] { return host.handler.calls.joinIntoString ("\n").contains (edit); }, 1000))
        << "the click was not answered: " << host.handler.calls.joinIntoString ("\n");
}
