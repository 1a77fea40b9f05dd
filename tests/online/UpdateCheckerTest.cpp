// The update check against a real HTTP server on 127.0.0.1: signed answers, the
// 24-hour rule, one automatic check per process, critical notices and versions.

#include "OnlineFixture.h"

#include "online/HttpFetch.h"
#include "tests/support/HostedPlugin.h"

using namespace kalvex::test;
namespace keys = velk::settings::keys;

namespace
{
/** The published form with white space between the members: still the same answer. */
juce::String spreadOut (const juce::String& published)
{
    // This is a plain text replacement, so it would also change a string value that contained a
    // comma, space and quote or a brace and quote; the default answer has none.
    return published.replace (", \"", ",\n    \"").replace ("{\"", "{\n    \"");
}

// One served answer and the state the checker must end in: 1 for nothing newer, 2 for an update
// available, 3 for a failed check. The body is a function, so keys and signatures are made only
// when the case runs; it may be called twice.
struct AnswerCase
{
    const char* what;
    std::function<juce::String()> body;
    int status;
    int expectedState;
};

std::vector<AnswerCase> answerCases()
{
    // Newer than the running 1.1.3 only if fields compare as numbers: 10 is above 3, while as text
    // "10" sorts before "3".
    const auto newer = [] { return answerText ("KALVEX", "1.1.10"); };

    // Several cases edit the answer after signing it. If the wording of answerText() changes and a
    // replacement no longer finds its text, the answer stays valid and the case fails with state 2
    // instead of passing unnoticed.
    return {
        { "newer version", [=] { return signedAnswer (newer()); }, 200, 2 },
        { "same version", [] { return signedAnswer (answerText ("KALVEX", "1.1.3")); }, 200, 1 },
        { "older version", [] { return signedAnswer (answerText ("KALVEX", "1.0.99")); }, 200, 1 },
        { "empty latest", [] { return signedAnswer (answerText ("KALVEX", "")); }, 200, 1 },
        { "white space between members", [=] { return spreadOut (signedAnswer (newer())); }, 200, 2 },
        { "product word in lower case", [] { return signedAnswer (answerText ("kalvex", "1.2.0")); }, 200, 3 },
        { "reordered members",
          [=] {
              // The members and values stay the same and only their order changes, which is enough
              // to break a signature made over the text.
              const auto published = signedAnswer (newer());
              return published.replace ("\"latest\": \"1.1.10\", \"released\": \"2026-11-20\"",
                                        "\"released\": \"2026-11-20\", \"latest\": \"1.1.10\"");
          }, 200, 3 },
        { "added member", [=] { return signedAnswer (newer()).replace ("{\"product\"", "{\"extra\": 1, \"product\""); }, 200, 3 },
        { "removed member", [=] { return signedAnswer (newer()).replace (", \"critical\": false", ""); }, 200, 3 },
        { "changed value", [=] { return signedAnswer (newer()).replace ("1.1.10", "9.9.9"); }, 200, 3 },
        { "signature with a minus sign",
          [=] { const auto t = newer(); return withSig (t, "-" + signText (t, testKeys().privateKey)); }, 200, 3 },
        { "signature with a space inside",
          [=] {
              // BigInteger's hexadecimal parser skips characters that are not digits, so parsed
              // that way the spaced text would still give the valid number. The case asks for a
              // refusal all the same.
              const auto t = newer();
              const auto sig = signText (t, testKeys().privateKey);
              return withSig (t, sig.substring (0, 10) + " " + sig.substring (10));
          }, 200, 3 },
        { "signature with a 0x prefix",
          [=] { const auto t = newer(); return withSig (t, "0x" + signText (t, testKeys().privateKey)); }, 200, 3 },
        { "signature plus the modulus",
          [=] {
              // For a signature s and modulus n, s + n is congruent to s modulo n, so in plain RSA
              // arithmetic it stands for the same signature. Only the form below the modulus may
              // be accepted.
              const auto t = newer();
              juce::BigInteger value;
              value.parseString (signText (t, testKeys().privateKey), 16);
              value += testKeys().modulus;
              return withSig (t, value.toString (16));
          }, 200, 3 },
        { "signature zero", [=] { return withSig (newer(), "0"); }, 200, 3 },
        { "no signature", [=] { return newer(); }, 200, 3 },
        { "signed by another key",
          [=] {
              // 512 bits are enough here, since they still hold the 256-bit digest and only the
              // mismatch with the trusted key matters.
              juce::RSAKey otherPublic, otherPrivate;
              juce::RSAKey::createKeyPair (otherPublic, otherPrivate, 512);
              const auto t = newer();
              return withSig (t, signText (t, otherPrivate));
          }, 200, 3 },
        { "404 with a signed body", [=] { return signedAnswer (newer()); }, 404, 3 },
        { "not JSON", [] { return juce::String ("<html>update</html>"); }, 200, 3 },
        { "a JSON array", [] { return juce::String ("[1, 2, 3]"); }, 200, 3 },
        { "deeply nested", [] { return juce::String::repeatedString ("[", velk::online::maxFetchBytes); }, 200, 3 },
        { "brackets inside a note",
          [] {
              // The note holds 100 copies of a bracket, a brace and an escaped quote. They are
              // string content, not nesting, so a depth limit that counted them, or took the
              // escaped quote for the end of the string, would wrongly refuse this answer.
              return signedAnswer (answerText ("KALVEX", "1.2.0", false, "2026-11-20", "https://v.com/d",
                                               { juce::String::repeatedString ("[{\\\"", 100) }));
          }, 200, 2 },
    };
}

/** A signed answer whose published text is exactly `size` bytes long. */
juce::String signedAnswerOfSize (int size)
{
    // The 400 is only a first guess at the text around the note. That text really takes 457
    // characters, so the first attempt comes out 57 too long and the second, with a note 57
    // shorter, fits exactly. Sizes below 457 cannot be reached.
    int noteLength = size - 400;

    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto text = answerText ("KALVEX", "1.2.0", false, "2026-11-20", "https://velkdsp.com/d",
                                      { juce::String::repeatedString ("x", noteLength) });
        // A fixed-width signature (leading zeros are still hexadecimal digits), so
        // that the length follows the note alone.
        const auto sig = signText (text, testKeys().privateKey).paddedLeft ('0', 300);
        const auto published = withSig (text, sig);

        // length() counts characters, which equals the byte count because the answer is pure
        // ASCII.
        if (published.length() == size)
            return published;

        noteLength += size - published.length();
    }

    // A function that returns a value cannot use the ASSERT macros, so the failure is recorded and
    // an empty answer returned.
    ADD_FAILURE() << "could not size the answer";
    return {};
}
} // namespace

// Sends each case over HTTP through a full check, then gives the same kind of body straight to the
// signature parser, to tell a refused signature from an answer refused for another reason.
TEST_F (OnlineTest, SignedAnswersAreAcceptedOnlyWhenTheyVerify)
{
    for (const auto& c : answerCases())
    {
        SCOPED_TRACE (c.what);
        // A failed check keeps an earlier update, so with one shared checker a refused answer that
        // followed an accepted one would still report an update as available.
        velk::online::UpdateChecker fresh { velk::online::httpFetch, testKeys().publicKey };

        answer (c.body(), c.status);
        const auto available = fresh.check (true);

        EXPECT_EQ (fresh.getState(), c.expectedState);
        EXPECT_EQ (available, c.expectedState == 2);
        EXPECT_EQ (fresh.isUpdateAvailable(), c.expectedState == 2);

        // The 404 case is left out because its body is correctly signed: the parser would accept
        // it, and only the status makes the check fail.
        if (c.status == 200)
        {
            // The lower-case product is the one answer with status 200 that verifies and still
            // ends in state 3: its signature is good but it names the wrong product. The case is
            // picked out by the start of its description, so renaming it breaks this line.
            const bool verifies = c.expectedState != 3 || juce::String (c.what).startsWith ("product word");
            EXPECT_EQ (velk::online::parseSignedJson (c.body(), testKeys().publicKey).isObject(), verifies);
        }
    }
}

TEST_F (OnlineTest, TheRequestNamesTheProductAndTheAnswerFillsTheInfo)
{
    answer (signedAnswer (answerText ("KALVEX", "1.2.0", true, "2026-11-20", "https://velkdsp.com/kalvex/download",
                                      { "Faster preset browser", "Fixes" })));

    ASSERT_TRUE (checker.check (true));

    const auto head = server.lastRequestHead();
    // The path comes from the address the fixture stored in the settings, so this also shows that
    // the checker reads that setting.
    EXPECT_TRUE (head.startsWith ("GET /updates/kalvex.json HTTP/1.1\r\n")) << head;
    // The leading line break pins the match to the start of a header line. The end is left open,
    // so more text may follow the closing bracket.
    EXPECT_TRUE (head.contains ("\r\nUser-Agent: KALVEX/1.1.3 (" + juce::SystemStats::getOperatingSystemName() + ")"))
        << head;
    EXPECT_EQ (velk::online::userAgent(), "KALVEX/1.1.3 (" + juce::SystemStats::getOperatingSystemName() + ")");

    const auto info = checker.latestInfo();
    EXPECT_EQ (info.latest, "1.2.0");
    EXPECT_EQ (info.released, "2026-11-20");
    EXPECT_EQ (info.download, "https://velkdsp.com/kalvex/download");
    EXPECT_EQ (info.notes, juce::StringArray ({ "Faster preset browser", "Fixes" }));
    EXPECT_TRUE (info.critical);
    EXPECT_EQ (checker.getState(), 2);
}

TEST_F (OnlineTest, TheLinuxDownloadPageWinsOverTheWindowsOne)
{
    // Leaves out the release date, the critical flag and the notes, so the cases also show that an
    // answer without them is accepted. The outer brace is added per case, before signing.
    const juce::String base = "{\"product\": \"KALVEX\", \"latest\": \"1.2.0\", \"download\": ";

    const struct { const char* download; const char* expected; } cases[] = {
        { "{\"win\": \"https://v.com/win\", \"linux\": \"https://v.com/linux\"}", "https://v.com/linux" },
        { "{\"linux\": \"https://v.com/linux\"}", "https://v.com/linux" },
        { "{\"win\": \"https://v.com/win\"}", "https://v.com/win" },
        { "\"https://v.com/not-an-object\"", "" },
    };

    // A download that is not an object does not fail the check; the update is still reported, with
    // an empty download address.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.download);
        answer (signedAnswer (base + c.download + "}"));
        ASSERT_TRUE (checker.check (true));
        EXPECT_EQ (checker.latestInfo().download, c.expected);
    }
}

TEST_F (OnlineTest, BodiesOverSixtyFourKilobytesFailTheCheck)
{
    const auto limit = velk::online::maxFetchBytes;

    // The oversized answer has to come first. After a successful check the checker would keep that
    // result, and check() would return true even though the larger body was refused.
    answer (signedAnswerOfSize (limit + 1));
    // One byte too many gives an empty body, not one cut off at the limit.
    EXPECT_TRUE (velk::online::httpFetch (server.url(), 5000).isEmpty());
    EXPECT_FALSE (checker.check (true));
    EXPECT_EQ (checker.getState(), 3);

    answer (signedAnswerOfSize (limit));
    EXPECT_EQ (velk::online::httpFetch (server.url(), 5000).length(), limit);
    EXPECT_TRUE (checker.check (true)) << "an answer of exactly 64 KiB is read";
    EXPECT_EQ (checker.getState(), 2);
}

TEST_F (OnlineTest, FetchGivesTheBodyOnlyForStatus200AndGivesUpOnASilentServer)
{
    answer ("{\"hello\": 1}");
    EXPECT_EQ (velk::online::httpFetch (server.url(), 5000), "{\"hello\": 1}");

    answer ("not here", 404);
    EXPECT_EQ (velk::online::httpFetch (server.url(), 5000), "");

    answer ("broken", 500);
    EXPECT_EQ (velk::online::httpFetch (server.url(), 5000), "");

    // The server reads the request and then holds the connection open, so only the client's own
    // timeout can end the fetch. The 4000 ms bound leaves a slow machine room above the 1000 ms
    // asked for.
    LocalServer::Reply silent;
    silent.neverAnswer = true;
    server.setReply (silent);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (velk::online::httpFetch (server.url(), 1000), "");
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 4000.0);

    // Nobody listening at all.
    juce::URL closed;
    {
        // Starting a server and destroying it yields an address whose port was free a moment ago
        // and has no listener now.
        LocalServer gone;
        closed = gone.url();
    }
    EXPECT_EQ (velk::online::httpFetch (closed, 1000), "");
}

// In both parts the fetch itself returns an empty string, so the bytes never reach the JSON parser
// and the check fails as it does for a missing body.
TEST_F (OnlineTest, AnAnswerThatIsNotUtf8IsRefusedUnread)
{
    // The bytes that make JUCE's parsers loop forever, and a signed answer with one
    // byte made invalid inside a string.
    answer (juce::String::fromUTF8 ("<A r=\"[\xa6\xbb\x90", 10));
    EXPECT_EQ (velk::online::httpFetch (server.url(), 5000), "");
    EXPECT_FALSE (checker.check (true));
    EXPECT_EQ (checker.getState(), 3);

    auto bytes = signedAnswer (answerText ("KALVEX", "1.2.0")).toStdString();
    // 0xff occurs nowhere in valid UTF-8. It replaces the K of the product name, and the edit is
    // made on a std::string so that exactly one byte changes.
    bytes[bytes.find ("KALVEX")] = '\xff';
    answer (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()));
    EXPECT_EQ (velk::online::httpFetch (server.url(), 5000), "");
    EXPECT_FALSE (checker.check (true));
    EXPECT_EQ (checker.getState(), 3);
}

TEST_F (OnlineTest, AFailedCheckKeepsTheLastSuccessfulResult)
{
    answer (signedAnswer (answerText ("KALVEX", "1.2.0")));
    ASSERT_TRUE (checker.check (true));

    answer ("garbage");
    // check() returns whether an update is known, not whether this check worked; the failure shows
    // only in the state.
    EXPECT_TRUE (checker.check (true)) << "still available from the earlier check";
    EXPECT_EQ (checker.getState(), 3);
    EXPECT_EQ (checker.latestInfo().latest, "1.2.0");

    // A successful check that finds nothing newer empties the info.
    answer (signedAnswer (answerText ("KALVEX", "1.1.3")));
    EXPECT_FALSE (checker.check (true));
    EXPECT_EQ (checker.getState(), 1);
    EXPECT_TRUE (checker.latestInfo().latest.isEmpty());
}

TEST_F (OnlineTest, TheDayRuleSkipsRecentChecksUnlessForced)
{
    const auto hour = (juce::int64) 3600 * 1000;

    // A row with text stores it as it stands and ignores hoursAgo; otherwise the stored time is
    // now minus hoursAgo, so -1 lies an hour ahead. 23 hours are 82,800,000 ms, under the day's
    // 86,400,000, and the check is skipped; 25 hours are 90,000,000 and it runs.
    const struct { const char* what; juce::int64 hoursAgo; const char* text; bool forced; bool requests; } cases[] = {
        { "never checked", 0, "0", false, true },
        { "23 hours ago", 23, nullptr, false, false },
        { "25 hours ago", 25, nullptr, false, true },
        { "in the future", -1, nullptr, false, false },
        { "not a number", 0, "soon", false, true },
        { "beyond 64 bits", 0, "99999999999999999999", false, true },    // wrapped, it read as a time to come
        { "before 1970", 0, "-9223372036854775807", false, true },        // now minus it overflowed
        { "an exponent form", 0, "1e99", false, true },
        { "23 hours ago, forced", 23, nullptr, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int requests = 0;
        juce::int64 writtenBeforeRequest = -1;
        // Stands in for the network: it counts calls and notes the stored time as it is during the
        // request. The empty string it returns makes the check fail, hence state 3 below.
        velk::online::UpdateChecker fresh { [&] (const juce::URL&, int)
        {
            ++requests;
            writtenBeforeRequest = settings().getValue (keys::lastUpdateCheck).getLargeIntValue();
            return juce::String();
        }, testKeys().publicKey };

        const auto now = juce::Time::currentTimeMillis();
        const auto stored = c.text != nullptr ? juce::String (c.text) : juce::String (now - c.hoursAgo * hour);
        settings().setValue (keys::lastUpdateCheck, stored);

        fresh.check (c.forced);

        EXPECT_EQ (requests, c.requests ? 1 : 0);

        if (c.requests)
        {
            // Had the time been written only after the request, the 25-hour row would still show
            // its old value here, which is below now.
            EXPECT_GE (writtenBeforeRequest, now) << "the time is written before the request";
            EXPECT_EQ (fresh.getState(), 3);
        }
        else
        {
            // A skipped check must not refresh the stored time, or frequent starts would push the
            // next check ahead without end.
            EXPECT_EQ (settings().getValue (keys::lastUpdateCheck), stored);
            EXPECT_EQ (fresh.getState(), 0);
        }
    }
}

TEST_F (OnlineTest, OneAutomaticCheckPerProcess)
{
    // A plain int will do because change messages are delivered on the message thread.
    struct Counter final : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
        int messages = 0;
    } counter;

    // Atomic because the fetch runs on the job's thread while the test reads the count.
    std::atomic<int> requests { 0 };
    velk::online::UpdateChecker counted { [&] (const juce::URL& url, int timeoutMs)
    {
        ++requests;
        return velk::online::httpFetch (url, timeoutMs);
    }, testKeys().publicKey };
    counted.addChangeListener (&counter);
    answer ("not an answer");

    // Switched off: no check, and a later editor may still make the one check.
    velk::online::setCheckForUpdates (false);
    EXPECT_FALSE (velk::online::checkForUpdatesEnabled());
    counted.checkIfDue();
    // The switch is tested before the check is marked as started; otherwise turning it off once
    // would use up the automatic check.
    EXPECT_FALSE (counted.hasStartedDueCheck());

    velk::online::setCheckForUpdates (true);
    EXPECT_TRUE (velk::settings::file()->getBoolValue (keys::checkForUpdates, false));
    counted.checkIfDue();
    ASSERT_TRUE (waitFor ([&] { return counter.messages == 1; }, 10000));
    EXPECT_EQ (requests.load(), 1);
    EXPECT_EQ (counted.getState(), 3);

    // A second editor in the same process: no second automatic check, though the first failed.
    settings().setValue (keys::lastUpdateCheck, "0");
    // With the stored time back at "0" the day rule no longer holds anything back, so only the
    // once-per-process rule can stop this call.
    counted.checkIfDue();
    pumpMessages (200);
    EXPECT_EQ (requests.load(), 1);
    EXPECT_EQ (counter.messages, 1);

    // "Check now" is not bound by either rule.
    EXPECT_TRUE (counted.checkNow());
    ASSERT_TRUE (waitFor ([&] { return counter.messages == 2; }, 10000));
    EXPECT_EQ (requests.load(), 2);

    // The checker and the counter are locals, destroyed before the fixture's destructor stops the
    // jobs. The listener is therefore removed and the job stopped here, while both still exist.
    counted.removeChangeListener (&counter);
    velk::online::stopAllJobs();
}

// First a check skipped by the day rule must still send its change message, without a request.
// Then a due check that finds the slot taken must be lost for good, not queued.
TEST_F (OnlineTest, ASkippedAutomaticCheckStillNotifiesAndABusySlotDropsIt)
{
    struct Counter final : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
        int messages = 0;
    } counter;

    {
        velk::online::UpdateChecker recent;
        recent.addChangeListener (&counter);
        settings().setValue (keys::lastUpdateCheck, juce::String (juce::Time::currentTimeMillis() - (juce::int64) 23 * 3600 * 1000));

        recent.checkIfDue();
        ASSERT_TRUE (waitFor ([&] { return counter.messages == 1; }, 10000));
        EXPECT_EQ (server.requestCount(), 0);
        EXPECT_EQ (recent.getState(), 0);
        recent.removeChangeListener (&counter);
        // The block's end destroys this checker, so its job has to be stopped before that.
        velk::online::stopAllJobs();
    }

    // Makes the check due, so that the occupied slot is the only obstacle.
    settings().setValue (keys::lastUpdateCheck, "0");
    const auto release = occupyUpdateSlot();

    checker.checkIfDue();
    // The check counts as started although the slot refused it, which is why the call after the
    // release does nothing.
    EXPECT_TRUE (checker.hasStartedDueCheck());
    EXPECT_FALSE (checker.checkNow()) << "the slot is busy";

    *release = true;
    velk::online::stopAllJobs();

    // Slot and day rule would both allow a check now, so a missing request can only come from the
    // started mark.
    checker.checkIfDue();
    pumpMessages (200);
    EXPECT_EQ (server.requestCount(), 0) << "the dropped automatic check is not made later";
}

TEST_F (OnlineTest, ACriticalUpdateIsAnnouncedOncePerVersion)
{
    answer (signedAnswer (answerText ("KALVEX", "1.2.0", true)));
    ASSERT_TRUE (checker.check (true));
    // Asking has a side effect: the first true answer for a version also writes its
    // "criticalShown_" setting, and later calls return false. Call it only when the notice is
    // really going to be shown.
    EXPECT_TRUE (checker.shouldShowCritical());
    EXPECT_TRUE (settings().getBoolValue ("criticalShown_1.2.0", false));

    ASSERT_TRUE (checker.check (true));
    EXPECT_FALSE (checker.shouldShowCritical());

    {
        // Another instance, or the host started again: the settings remember.
        velk::online::UpdateChecker later { velk::online::httpFetch, testKeys().publicKey };
        ASSERT_TRUE (later.check (true));
        EXPECT_FALSE (later.shouldShowCritical());
    }

    // The setting's name contains the version, so 1.3.0 starts with no mark of its own.
    answer (signedAnswer (answerText ("KALVEX", "1.3.0", true)));
    ASSERT_TRUE (checker.check (true));
    EXPECT_TRUE (checker.shouldShowCritical()) << "a newer critical version is announced again";

    answer (signedAnswer (answerText ("KALVEX", "1.4.0", false)));
    ASSERT_TRUE (checker.check (true));
    EXPECT_FALSE (checker.shouldShowCritical()) << "not critical";
}

TEST (Versions, CompareFieldByFieldAsNumbers)
{
    // Missing or empty fields count as 0, so "1.2" equals "1.2.0" and "1..2" equals "1.0.2". Text
    // after a field's number is ignored, as in "2.0-beta", and a field that starts with a letter
    // reads as 0. The 23-digit field must stay large instead of wrapping round to something below
    // 1.
    const struct { const char* a; const char* b; int expected; } cases[] = {
        { "1.2", "1.2.0", 0 },
        { "1.10", "1.9", 1 },
        { "1.9", "1.10", -1 },
        { "2.0-beta", "2.0", 0 },
        { "1.1.3", "1.1.3", 0 },
        { "1.1.10", "1.1.3", 1 },
        { " 1.2 ", "1.2", 0 },
        { "", "0", 0 },
        { "", "0.0.1", -1 },
        { "1..2", "1.0.2", 0 },
        { "-1", "0", -1 },
        { "+2", "2", 0 },
        { "v2", "0", 0 },
        { "1.2.3.4", "1.2.3", 1 },
        { "99999999999999999999999", "1", 1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (velk::online::compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the two versions must flip the sign, which catches a comparison that handles a
        // short or odd version on one side only.
        EXPECT_EQ (velk::online::compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (UpdateKey, TheBuiltInKeyIsAValidPublicKey)
{
    const auto key = velk::online::builtInUpdateKey();
    ASSERT_TRUE (key.isValid());

    const auto text = key.toString();
    // The key's text is exponent, comma, modulus in hexadecimal; 10001 is 65537, the usual RSA
    // public exponent.
    EXPECT_EQ (text.upToFirstOccurrenceOf (",", false, false), "10001");

    juce::BigInteger modulus;
    modulus.parseString (text.fromFirstOccurrenceOf (",", false, false), 16);
    // getHighestBit() counts from 0, so a 2048-bit modulus gives 2047 and needs the 1 added.
    EXPECT_GE (modulus.getHighestBit() + 1, 2048);

    // A checker made without a key trusts the built-in one alone: an answer signed with another is refused.
    velk::online::UpdateChecker builtIn ([] (const juce::URL&, int) { return signedAnswer (answerText ("KALVEX", "9.0.0")); });
    // 9.0.0 would count as newer and the answer is correctly signed with the test key, so the
    // refusal can only come from the key.
    EXPECT_FALSE (builtIn.check (true));
    EXPECT_EQ (builtIn.getState(), 3);

    // The fixture stores its local server's address in these same settings, so the value is
    // removed to see the default come through.
    velk::settings::file()->removeValue (keys::updateUrl);
    EXPECT_EQ (velk::online::UpdateChecker::updateUrl().toString (false), velk::settings::defaults::updateUrl);
}
