// Update addresses and servers that would keep a check going for ever: addresses
// that are no web addresses (a pipe that never answers among them), a server that
// trickles its answer and one that says nothing. Each check fails in bounded time,
// and the last processor hangs up on a check in progress instead of waiting for it.

#include "OnlineFixture.h"

#include "core/KalvexProcessor.h"
#include "online/Diagnostics.h"
#include "online/HttpFetch.h"
#include "tests/support/HostedPlugin.h"
#include "tests/support/TimeLimit.h"

#include <sys/stat.h>

using namespace kalvex::test;
using namespace std::chrono_literals;

namespace
{
/** A named pipe in the temporary folder; opening it for reading blocks until a writer comes. */
juce::File makeFifo()
{
    const auto fifo = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("answer", ".json");
    EXPECT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    return fifo;
}

juce::String fileUrl (const juce::File& file) { return juce::URL (file).toString (false); }

LocalServer::Reply trickling()
{
    LocalServer::Reply r;
    r.body = juce::String::repeatedString ("x", velk::online::maxFetchBytes);
    r.trickleBytesPerSecond = 400;
    return r;
}

LocalServer::Reply silent()
{
    LocalServer::Reply r;
    r.neverAnswer = true;
    return r;
}
} // namespace

TEST_F (OnlineTest, AnAddressThatIsNoWebAddressFailsTheCheckUnfetched)
{
    const auto fifo = makeFifo();
    const auto answerFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("answer.txt");
    ASSERT_TRUE (answerFile.replaceWithText (signedAnswer (answerText ("KALVEX", "1.2.0"))));

    for (const auto& address : { fileUrl (fifo), fileUrl (answerFile),
                                 "ftp://127.0.0.1:" + juce::String (server.url().getPort()) + "/updates/kalvex.json",
                                 juce::String ("gopher://127.0.0.1/") })
    {
        SCOPED_TRACE (address);
        settings().setValue (velk::settings::keys::updateUrl, address);

        {
            const TimeLimit limit (5s, "a check of " + address.toStdString());
            EXPECT_FALSE (checker.check (true));
        }

        EXPECT_EQ (checker.getState(), 3);
        EXPECT_TRUE (velk::diag::logFile().loadFileAsString().contains ("not an http or https address"));
    }

    EXPECT_EQ (server.requestCount(), 0);
    fifo.deleteFile();
}

TEST_F (OnlineTest, AServerThatTricklesOrSaysNothingIsHungUpOnInTime)
{
    for (const auto& reply : { trickling(), silent() })
    {
        SCOPED_TRACE (reply.neverAnswer ? "silent" : "trickling");
        server.setReply (reply);

        // The whole fetch ends within twice its time-out, however the server behaves.
        const TimeLimit limit (6s, "a fetch from a slow server");
        EXPECT_EQ (velk::online::httpFetch (server.url(), 1000), "");
    }
}

TEST_F (OnlineTest, TheLastProcessorHangsUpOnACheckInProgress)
{
    // (A server that answers late: JobRunner's TheLastProcessorHangsUpOnACheckOnTheNetwork.)
    for (const auto& reply : { trickling(), silent() })
    {
        auto processor = std::make_unique<KalvexProcessor>();
        const auto before = server.requestCount();
        server.setReply (reply);
        ASSERT_TRUE (checker.checkNow());
        ASSERT_TRUE (waitFor ([&] { return server.requestCount() == before + 1; }, 5000));

        const auto start = juce::Time::getMillisecondCounterHiRes();
        {
            const TimeLimit limit (5s, "removing the plug-in during a check");
            processor.reset();
        }
        const auto took = juce::Time::getMillisecondCounterHiRes() - start;

        EXPECT_LT (took, 1000.0) << "hung up, not waited for";
        EXPECT_EQ (checker.getState(), 0) << "a check hung up on has no result";
        EXPECT_EQ (velk::online::liveJobRunnerUsers(), 0);
        EXPECT_TRUE (velk::online::runJob (velk::online::updateJobSlot, [] {})) << "the slot is free again";
        velk::online::stopAllJobs();
    }
}
