// The editor link: its fixed texts, and how change messages of the checker become
// the editor's callbacks, end to end against a local update server.

#include "OnlineFixture.h"

#include "online/EditorLink.h"
#include "tests/support/HostedPlugin.h"

using namespace kalvex::test;

namespace
{
// Drives editor links with update checks and records what reaches the editor through three
// callbacks. A test sets the server's answer, starts a check and waits until an EditorSide has
// counted the state change, then looks at the announced versions and messages. Results arrive as
// change messages on the message thread, so the tests must keep that thread running. All links on
// one checker see the same state; what differs is which of them asked and whether the version was
// announced before.
const juce::String upToDate = "You're up to date: KALVEX 1.1.3 is the latest version.";
const juce::String couldNotCheck = "Could not check for updates. Check the connection and try again later.";

/** An editor's side of the link: what its three callbacks were given. */
struct EditorSide
{
    // The callbacks capture this, so an EditorSide has to stay where it was built. They are set in
    // the body, when the counter and lists already exist.
    explicit EditorSide (velk::online::UpdateChecker& checker) : link (checker)
    {
        link.onUpdateStateChanged = [this] { ++stateChanges; };
        link.onUpdateAvailable = [this] (const velk::online::UpdateInfo& info) { announced.add (info.latest); };
        link.onCheckMessage = [this] (const juce::String& text) { messages.add (text); };
    }

    velk::online::EditorLink link;
    // Counted for every change, even one that shows nothing, which lets tests wait for a result
    // before checking that no text came.
    int stateChanges = 0;
    juce::StringArray announced;
    juce::StringArray messages;
};
} // namespace

TEST (EditorLinkTexts, StatusNoticeAndBadge)
{
    EXPECT_EQ (velk::online::updateStatusText (1), upToDate);
    // State 2, an update found, has no status line because the notice speaks for it. All other
    // values tried, 7 included, fall back to the failure text.
    EXPECT_EQ (velk::online::updateStatusText (2), "");
    for (const auto state : { 0, 3, 7 })
        EXPECT_EQ (velk::online::updateStatusText (state), couldNotCheck);

    EXPECT_EQ (velk::online::updateNoticeTitle(), "Update available");

    // The bytes are not ASCII, so JUCE has to be told that they are UTF-8.
    const juce::String dot (juce::CharPointer_UTF8 ("\xc2\xb7 "));
    velk::online::UpdateInfo info;
    info.latest = "1.2.0";
    info.released = "2026-11-20";
    info.notes = { "Faster preset browser", "Fixes" };
    EXPECT_EQ (velk::online::updateNoticeText (info),
               "KALVEX 1.2.0 (2026-11-20) is available.\n" + dot + "Faster preset browser\n" + dot + "Fixes");

    // Without a date the brackets disappear, and without notes no line break is left at the end.
    info.released = {};
    info.notes = {};
    EXPECT_EQ (velk::online::updateNoticeText (info), "KALVEX 1.2.0 is available.");

    EXPECT_EQ (velk::online::badgeText (true, "1.2.0"), "UPDATE 1.2.0");
    // The badge needs both the flag and a version; either one missing gives no text.
    EXPECT_EQ (velk::online::badgeText (true, ""), "");
    EXPECT_EQ (velk::online::badgeText (false, "1.2.0"), "");
}

TEST (EditorLinkTexts, DownloadLinksMustBeHttps)
{
    const struct { const char* link; bool expected; } cases[] = {
        { "https://velkdsp.com/kalvex/download", true },
        { "HTTPS://velkdsp.com", true },
        { "https://v", true },
        { "https://", false },
        { "http://velkdsp.com", false },
        { " https://velkdsp.com", false },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "", false },
    };

    for (const auto& c : cases)
    {
        velk::online::UpdateInfo info;
        info.download = c.link;
        EXPECT_EQ (info.hasDownloadLink(), c.expected) << c.link;
    }
}

TEST_F (OnlineTest, AUserCheckAnswersWithTheNoticeOrAStatusLine)
{
    EditorSide editor (checker);

    answer (signedAnswer (answerText ("KALVEX", "1.2.0")));
    ASSERT_TRUE (editor.link.checkNow());
    // Marks the next result as asked for by the user. It is cleared once that result has been
    // shown.
    EXPECT_TRUE (editor.link.userInitiated);
    ASSERT_TRUE (waitFor ([&] { return editor.stateChanges == 1; }, 10000));
    // Gives a surplus callback time to arrive, so the exact comparisons below would catch a second
    // announcement.
    pumpMessages (50);
    EXPECT_EQ (editor.announced, juce::StringArray ({ "1.2.0" }));
    EXPECT_TRUE (editor.messages.isEmpty());
    EXPECT_FALSE (editor.link.userInitiated);

    // Fails after an earlier check found an update: still reported as a failure.
    answer ("", 404);
    // Repeated until accepted, because checkNow returns false while the update slot is still busy
    // with the previous job.
    ASSERT_TRUE (waitFor ([&] { return editor.link.checkNow(); }, 5000));
    ASSERT_TRUE (waitFor ([&] { return editor.stateChanges == 2; }, 10000));
    pumpMessages (50);
    EXPECT_EQ (editor.messages, juce::StringArray ({ couldNotCheck }));
    EXPECT_EQ (editor.announced.size(), 1);
    // The failed check does not erase the update found earlier, so the message has to follow the
    // latest result and not this flag.
    EXPECT_TRUE (checker.isUpdateAvailable());

    answer (signedAnswer (answerText ("KALVEX", "1.1.3")));
    ASSERT_TRUE (waitFor ([&] { return editor.link.checkNow(); }, 5000));
    ASSERT_TRUE (waitFor ([&] { return editor.stateChanges == 3; }, 10000));
    pumpMessages (50);
    // Index 1, as the failure text from before is still at index 0.
    EXPECT_EQ (editor.messages[1], upToDate);
}

TEST_F (OnlineTest, OnlyTheEditorThatAskedShowsTheStatusLine)
{
    EditorSide asking (checker), other (checker);

    answer (signedAnswer (answerText ("KALVEX", "1.1.3")));
    ASSERT_TRUE (asking.link.checkNow());
    // Both links hear of the change; only the one whose checkNow was called has a message to show.
    ASSERT_TRUE (waitFor ([&] { return asking.stateChanges == 1 && other.stateChanges == 1; }, 10000));
    pumpMessages (50);

    EXPECT_EQ (asking.messages, juce::StringArray ({ upToDate }));
    EXPECT_TRUE (other.messages.isEmpty());
}

TEST_F (OnlineTest, AnAutomaticCheckAnnouncesOnlyACriticalUpdateAndOnlyOnce)
{
    {
        EditorSide first (checker), second (checker);

        answer (signedAnswer (answerText ("KALVEX", "1.2.0", false)));
        // Opening an editor is what starts the automatic check.
        first.link.opened();
        ASSERT_TRUE (waitFor ([&] { return first.stateChanges == 1 && second.stateChanges == 1; }, 10000));
        pumpMessages (50);
        EXPECT_TRUE (first.announced.isEmpty() && second.announced.isEmpty()) << "not critical: the badge only";
        EXPECT_TRUE (first.messages.isEmpty() && second.messages.isEmpty());
        EXPECT_EQ (checker.getState(), 2);
    }

    // The host started again: a new checker, a critical version.
    velk::online::stopAllJobs();
    velk::online::UpdateChecker restarted { velk::online::httpFetch, testKeys().publicKey };
    // Resets the stored time of the last check, so that the check made just before does not hold
    // back this one.
    velk::settings::file()->setValue (velk::settings::keys::lastUpdateCheck, "0");
    answer (signedAnswer (answerText ("KALVEX", "1.3.0", true)));

    {
        EditorSide first (restarted), second (restarted);
        first.link.opened();
        second.link.opened();
        ASSERT_TRUE (waitFor ([&] { return first.stateChanges == 1 && second.stateChanges == 1; }, 10000));
        pumpMessages (50);
        // Either editor may be first, so only the sum is fixed.
        EXPECT_EQ (first.announced.size() + second.announced.size(), 1) << "one editor announces it";
        // One request came from the first part and one from here, although two editors were
        // opened.
        EXPECT_EQ (server.requestCount(), 2) << "one automatic check per process";
    }

    // And once more after another restart: that version has been announced already.
    velk::online::stopAllJobs();
    velk::online::UpdateChecker again { velk::online::httpFetch, testKeys().publicKey };
    velk::settings::file()->setValue (velk::settings::keys::lastUpdateCheck, "0");
    EditorSide editor (again);
    editor.link.opened();
    ASSERT_TRUE (waitFor ([&] { return editor.stateChanges == 1; }, 10000));
    pumpMessages (50);
    // The checker is new, so the announced version must be remembered outside it. The state is
    // still 2: the update is known, just not announced again.
    EXPECT_TRUE (editor.announced.isEmpty());
    EXPECT_EQ (again.getState(), 2);
}

TEST_F (OnlineTest, ANewLinkNeverSeesAnEarlierMessage)
{
    // Change messages are delivered later, to whoever listens by then. This one is still pending
    // when the link is made, so the link itself has to ignore it.
    checker.sendChangeMessage();
    EditorSide editor (checker);
    pumpMessages (100);
    EXPECT_EQ (editor.stateChanges, 0);
}

TEST_F (OnlineTest, AUserCheckAskedWhileTheSlotIsBusyTakesTheNextResult)
{
    EditorSide editor (checker);
    const auto release = occupyUpdateSlot();

    EXPECT_FALSE (editor.link.checkNow());
    // The refused request is not forgotten: the flag stays set and applies to the next result.
    EXPECT_TRUE (editor.link.userInitiated);

    *release = true;
    answer (signedAnswer (answerText ("KALVEX", "1.1.3")));
    // Asked of the checker directly, so the message below can only come from the flag set before.
    // Repeated until the slot is free.
    ASSERT_TRUE (waitFor ([&] { return checker.checkNow(); }, 5000)); // e.g. the about card's check
    ASSERT_TRUE (waitFor ([&] { return editor.stateChanges == 1; }, 10000));
    pumpMessages (50);
    EXPECT_EQ (editor.messages, juce::StringArray ({ upToDate }));
}

TEST_F (OnlineTest, ASilentServerTimesOutWithoutBlockingTheEditor)
{
    LocalServer::Reply silent;
    silent.neverAnswer = true;
    server.setReply (silent);

    EditorSide editor (checker);

    const auto asked = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (editor.link.checkNow());
    // The server stays silent, so a checkNow that waited for the answer would take far longer than
    // this.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - asked, 250.0) << "checkNow returns at once";

    // While the request hangs the message thread keeps running: a posted call comes
    // back within a few milliseconds each time.
    double slowest = 0.0;

    // The upper limit ends the loop if no result comes; the assertion after it then fails instead
    // of the test hanging.
    while (editor.stateChanges == 0 && juce::Time::getMillisecondCounterHiRes() - asked < 15000.0)
    {
        std::atomic<bool> delivered { false };
        const auto posted = juce::Time::getMillisecondCounterHiRes();
        juce::MessageManager::callAsync ([&delivered] { delivered = true; });
        waitFor ([&] { return delivered.load(); }, 1000);
        // The worst round trip is kept, as one long stall would vanish in an average.
        slowest = juce::jmax (slowest, juce::Time::getMillisecondCounterHiRes() - posted);
        pumpMessages (20);
    }

    ASSERT_EQ (editor.stateChanges, 1) << "the check ends by its time-out";
    pumpMessages (50);
    EXPECT_EQ (editor.messages, juce::StringArray ({ couldNotCheck }));
    EXPECT_EQ (checker.getState(), 3);
    // A time-out is final for this check; it is not followed by a second request.
    EXPECT_EQ (server.requestCount(), 1);
    EXPECT_LT (slowest, 500.0);
}
