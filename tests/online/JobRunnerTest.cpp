// The job slots and the processors' share of them, with a check that waits on a
// real (slow) local server.

#include "OnlineFixture.h"

#include "core/KalvexProcessor.h"
#include "tests/support/HostedPlugin.h"

using namespace kalvex::test;

namespace
{
/** A server that takes `delayMs` to answer, and a forced check against it, started
    on the update slot; returns once the server has the request. */
void startSlowCheck (OnlineTest&, LocalServer& server, velk::online::UpdateChecker& checker, int delayMs)
{
    LocalServer::Reply slow;
    slow.body = signedAnswer (answerText ("KALVEX", "1.2.0"));
    slow.delayMs = delayMs;
    server.setReply (slow);

    ASSERT_TRUE (checker.checkNow());
    ASSERT_TRUE (waitFor ([&] { return server.requestCount() == 1; }, 5000));
}
} // namespace

TEST (JobRunner, ASlotTakesNewWorkOnlyOnceItsJobHasEnded)
{
    juce::WaitableEvent go;
    std::atomic<int> runs { 0 };
    juce::String threadName;

    ASSERT_TRUE (velk::online::runJob (velk::online::updateJobSlot, [&]
    {
        threadName = juce::Thread::getCurrentThread()->getThreadName();
        go.wait (5000);
        ++runs;
    }));

    EXPECT_FALSE (velk::online::runJob (velk::online::updateJobSlot, [&] { runs += 100; })) << "busy";
    EXPECT_FALSE (velk::online::runJob (7, [] {})) << "no such slot";

    go.signal();
    ASSERT_TRUE (waitFor ([&] { return velk::online::runJob (velk::online::updateJobSlot, [&] { ++runs; }); }, 5000));
    ASSERT_TRUE (waitFor ([&] { return runs.load() == 2; }, 5000));
    EXPECT_EQ (threadName, "KALVEX online");

    velk::online::stopAllJobs();
}

TEST_F (OnlineTest, TheLastProcessorHangsUpOnACheckOnTheNetwork)
{
    auto processor = std::make_unique<KalvexProcessor>();
    ASSERT_EQ (velk::online::liveJobRunnerUsers(), 1);

    startSlowCheck (*this, server, checker, 1500);
    EXPECT_EQ (checker.getState(), 0);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;

    // Removing the plug-in never waits for the network, and never kills a thread.
    EXPECT_LT (took, 1000.0) << "the destructor hung up on the check";
    EXPECT_EQ (checker.getState(), 0) << "a check hung up on has no result";
    EXPECT_EQ (velk::online::liveJobRunnerUsers(), 0);
}

TEST_F (OnlineTest, WithTwoProcessorsDestroyingOneLeavesTheCheckRunning)
{
    auto first = std::make_unique<KalvexProcessor>();
    auto second = std::make_unique<KalvexProcessor>();

    startSlowCheck (*this, server, checker, 1500);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    first.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 700.0);
    EXPECT_EQ (checker.getState(), 0) << "still waiting for the server";
    EXPECT_FALSE (velk::online::runJob (velk::online::updateJobSlot, [] {})) << "still running";

    ASSERT_TRUE (waitFor ([&] { return checker.getState() == 2; }, 10000));
    second.reset();
}
