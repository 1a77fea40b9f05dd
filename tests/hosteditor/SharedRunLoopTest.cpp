// Two editors in a host that gives every view the same run loop (Ardour does):
// removing one view must leave the other attached to the loop, so that its timers
// run and its window's X events arrive (both come in through descriptors the
// plug-in registers with the host's loop).

#include "DirectVst3Host.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kalvex::test;

TEST (SharedRunLoop, RemovingOneViewKeepsTheOtherOnTheHostsLoop)
{
    Vst3Module module;
    ASSERT_NE (module.factory(), nullptr);

    SharedRunLoop loop;
    HostFrame firstFrame (loop), secondFrame (loop);
    DirectInstance first (module), second (module);
    ASSERT_TRUE (first.isValid());
    ASSERT_TRUE (second.isValid());

    ASSERT_TRUE (first.openView (firstFrame));
    ASSERT_TRUE (second.openView (secondFrame));
    loop.run (300);

    // The plug-in's message queue (its timers and posted messages) and its X connection.
    const auto attached = loop.registeredFds();
    ASSERT_EQ (attached.size(), 2u);
    const auto xConnection = std::count_if (attached.begin(), attached.end(), isXConnection);
    EXPECT_EQ (xConnection, 1) << "one of them is the X connection";

    second.closeView();
    EXPECT_EQ (loop.registeredFds(), attached) << "the open editor still listens on the host's loop";

    // The open editor's 33 ms timer keeps posting messages, which the loop serves.
    loop.dispatches.clear();
    loop.run (1000);

    for (auto fd : attached)
    {
        if (! isXConnection (fd))
        {
            EXPECT_GT (loop.dispatches[fd], 3) << "the editor's messages stopped after the other view went";
        }
    }

    first.closeView();
    EXPECT_TRUE (loop.registeredFds().empty()) << "no editor open: nothing left on the host's loop";
}
