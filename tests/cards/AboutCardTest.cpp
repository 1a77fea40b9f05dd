// The about card: its rows for every update state, the keys and the functions they
// run, a check's reply after the card closed, the plug-in's own information, and
// the card as it looks.

#include "CardsSupport.h"

#include "ui/editor/AboutCard.h"
#include "ui/editor/EmbeddedSvg.h"
#include "ui/editor/Manual.h"
#include "support/ServedUpdates.h"

#include <gtest/gtest.h>

namespace
{
using velk::AboutCard;
using namespace kalvex::test;

/** Plain information whose update state and check function the test controls. */
struct Rig
{
    // Builds a card over information that reads back into this Rig, so a test drives the card by
    // writing `status` and by running `pendingReply` when it wants the check to end. Both
    // functions capture `this`: a Rig has to stay at the address where it was built.
    explicit Rig (int build = 40)
    {
        velk::AboutInfo info;
        info.title = "KALVEX EQ";
        info.subtitle = "7-BAND PASSIVE EQ";
        info.version = "1.1.3";
        info.build = build;
        info.manualUrl = "https://velkdsp.com/kalvex/manual";
        info.websiteUrl = "https://velkdsp.com/";
        info.accent = velk::theme::brick;
        info.updateStatus = [this] { ++statusReads; return status; };
        info.checkForUpdates = [this] (std::function<void (const juce::String&)> reply) {
            // The reply is stored instead of being run, which leaves the check open until the test
            // answers it.
            ++checks;
            pendingReply = std::move (reply);
        };
        card = std::make_unique<AboutCard> (std::move (info));
        card->setSize (960, 420);
    }

    // Row 1 is the "Updates" row; at() throws if the card has fewer rows, where operator[] would
    // read past the end.
    juce::String updatesRow() const { return card->getRows().at (1).value; }

    velk::AboutUpdate status;
    int statusReads = 0; ///< how often a card read the update state (it does for every refresh)
    int checks = 0;
    std::function<void (const juce::String&)> pendingReply;
    // Declared last, so it is destroyed first, while the status, the counters and the stored reply
    // its functions use still exist.
    std::unique_ptr<AboutCard> card;
};

TEST (AboutCard, UpdatesRowFollowsEveryState)
{
    // A case without a message is shown by a plain refresh; one with a message goes through a
    // whole check. Only state 0 shows the reply's own text: states 1 to 3 have wording of their
    // own, so "some reply" must not appear.
    struct Case { int state; const char* version; const char* message; const char* shown; bool highlight; };
    const Case cases[] = {
        { 0, "", "", "Not checked", false },
        { 0, "", "You're up to date: KALVEX 1.1.3 is the latest version.", "You're up to date: KALVEX 1.1.3 is the latest version.", false },
        { 1, "", "some reply", "Up to date", false },
        { 2, "1.2.0", "some reply", "Version 1.2.0 available", true },
        { 3, "", "some reply", "Could not check", false },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        // Set after the card was built, so the row shows it only once the card reads the state
        // again, through the reply or the refresh below.
        rig.status = { c.state, c.version };
        if (*c.message != 0)
        {
            // triggerClick() only posts the click. The messages have to be pumped before the check
            // function has run and `pendingReply` is set.
            rig.card->getCheckKey().triggerClick();
            pumpMessages (20);
            ASSERT_TRUE (rig.pendingReply);
            rig.pendingReply (c.message);
        }
        else
        {
            rig.card->refreshRows();
        }

        // An assertion, not an expectation, because the lines below index both rows.
        ASSERT_EQ (rig.card->getRows().size(), 2u);
        EXPECT_EQ (rig.card->getRows()[0].label, "Version");
        EXPECT_EQ (rig.card->getRows()[1].label, "Updates");
        EXPECT_EQ (rig.updatesRow(), c.shown) << "state " << c.state;
        EXPECT_EQ (rig.card->getRows()[1].highlight, c.highlight) << "state " << c.state;
    }
}

TEST (AboutCard, VersionRowWithAndWithoutBuild)
{
    EXPECT_EQ (Rig (40).card->getRows()[0].value, juce::String::fromUTF8 ("1.1.3 (build 40) · 64-bit"));
    // Build 0 stands for no build number: the bracketed part goes and the rest of the row stays.
    EXPECT_EQ (Rig (0).card->getRows()[0].value, juce::String::fromUTF8 ("1.1.3 · 64-bit"));
}

TEST (AboutCard, KeysSitInOneLineBelowTheRows)
{
    Rig rig;
    // With 420 px of height the rows start at 117. They are 36 px apart, so two of them end at 117
    // + 2 * 36 = 189, and the keys at 217 follow after a gap of 28. The second line covers a card
    // too low for that layout.
    EXPECT_EQ (AboutCard::firstRowTop (420, 2), 117);
    EXPECT_EQ (AboutCard::firstRowTop (100, 2), 52);

    auto& check = rig.card->getCheckKey();
    auto& manual = rig.card->getManualKey();
    auto& website = rig.card->getWebsiteKey();
    EXPECT_EQ (check.getButtonText(), "CHECK FOR UPDATES");
    EXPECT_EQ (manual.getButtonText(), "MANUAL");
    EXPECT_EQ (website.getButtonText(), "VELKDSP.COM");

    // 380 is the left edge of the right column, which ends 36 px before the card's edge: 960 - 36
    // = 924. The other two keys are placed from their neighbour's right edge, so a changed text
    // width moves them without breaking these expectations.
    EXPECT_EQ (check.getPosition(), juce::Point<int> (380, 217));
    EXPECT_EQ (manual.getPosition(), juce::Point<int> (check.getRight() + 10, 217));
    EXPECT_EQ (website.getPosition(), juce::Point<int> (manual.getRight() + 10, 217));
    for (auto* key : { &check, &manual, &website })
    {
        EXPECT_EQ (key->getHeight(), 36);
        EXPECT_GT (key->getWidth(), 40) << "the text's width plus 40";
    }
    EXPECT_LE (website.getRight(), 960 - 36) << "the keys fit the right column";
}

TEST (AboutCard, OneCheckAtATimeAndTheReplyEndsIt)
{
    Rig rig;
    auto& key = rig.card->getCheckKey();

    key.triggerClick();
    pumpMessages (20);
    EXPECT_EQ (rig.checks, 1);
    EXPECT_TRUE (rig.card->isChecking());
    EXPECT_EQ (rig.updatesRow(), "Checking...");
    EXPECT_FALSE (key.isEnabled());

    // `status` still holds state 0 here, so a refresh that ignored the running check would put
    // "Not checked" in the row.
    rig.card->refreshRows(); // the editor's refresh while the check runs
    EXPECT_EQ (rig.updatesRow(), "Checking...");

    key.triggerClick();
    pumpMessages (20);
    EXPECT_EQ (rig.checks, 1) << "a second click starts nothing";

    // Set before the reply, because the card reads the state while it handles the reply and the
    // row is checked straight afterwards, with no messages pumped. State 1 then wins over the
    // reply's text.
    rig.status = { 1, {} };
    rig.pendingReply ("You're up to date: KALVEX 1.1.3 is the latest version.");
    EXPECT_FALSE (rig.card->isChecking());
    EXPECT_TRUE (key.isEnabled());
    EXPECT_EQ (rig.updatesRow(), "Up to date");

    key.triggerClick();
    pumpMessages (20);
    EXPECT_EQ (rig.checks, 2) << "a new check once the first answered";
}

TEST (AboutCard, AReplyAfterTheCardClosedDoesNothing)
{
    // The card goes while its check runs. Whatever the reply touched of it would be a
    // use after free, which the address sanitizer (this suite runs under it) reports
    // as a failure; a card that took the reply would also read the update state again.
    Rig rig;
    rig.card->getCheckKey().triggerClick();
    pumpMessages (20);
    ASSERT_TRUE (rig.pendingReply);

    // Shows first that the counter moves when a living card refreshes; without this, the unchanged
    // count at the end would prove nothing.
    auto reads = rig.statusReads;
    rig.card->refreshRows();
    ASSERT_GT (rig.statusReads, reads) << "a refresh reads the update state";

    reads = rig.statusReads;
    // Only the card goes. The Rig keeps the reply function and the counter, so the reply can still
    // be called and its effect counted.
    rig.card.reset();
    rig.pendingReply ("Could not check for updates. Check the connection and try again later.");
    // Gives work that the reply might have posted a chance to run before the count is compared.
    pumpMessages (20);
    EXPECT_EQ (rig.statusReads, reads) << "no card took the reply";
}

TEST (AboutCard, KeysRunTheirFunctions)
{
    {
        RecordingLauncher launcher;
        Rig rig;
        click (rig.card->getWebsiteKey());
        click (rig.card->getManualKey());
        EXPECT_EQ (launcher.opened, juce::StringArray ("https://velkdsp.com/", "https://velkdsp.com/kalvex/manual"))
            << "without an open-manual function the manual key opens the manual page";
    }
    {
        // With an open-manual function that runs instead; without check function the
        // check key does nothing; without a manual link and function, nothing either.
        RecordingLauncher launcher;
        // Declared before the card because openManual holds a reference to it.
        int manuals = 0;
        velk::AboutInfo info;
        info.websiteUrl = "https://velkdsp.com/";
        info.openManual = [&manuals] { ++manuals; };
        AboutCard card (std::move (info));
        card.setSize (960, 420);
        click (card.getManualKey());
        click (card.getCheckKey());
        EXPECT_EQ (manuals, 1);
        EXPECT_FALSE (card.isChecking());
        EXPECT_EQ (card.getRows()[1].value, "Not checked");

        AboutCard bare ({});
        click (bare.getManualKey());
        // Covers both cards of this block: the first ran its own function in place of a link, and
        // the second had no link to open.
        EXPECT_TRUE (launcher.opened.isEmpty());
    }
}

TEST (AboutCard, UpdateStatusFromTheChecker)
{
    // The flag for an available version outranks the state: with it, even state 3 (a failed check)
    // is shown as 2 with the known version. Without it, state 2 becomes 1, and a number outside 0
    // to 3, such as 7, falls back to 0.
    struct Case { bool available; int state; const char* latest; int shownState; const char* shownVersion; };
    const Case cases[] = {
        { false, 0, "", 0, "" },    { false, 1, "", 1, "" },         { false, 2, "", 1, "" },
        { false, 3, "", 3, "" },    { true, 2, "1.2.0", 2, "1.2.0" }, { true, 3, "1.2.0", 2, "1.2.0" },
        { false, 7, "", 0, "" },
    };

    for (const auto& c : cases)
    {
        const auto status = vindral::ui::aboutUpdateStatus (c.available, c.state, c.latest);
        EXPECT_EQ (status.state, c.shownState) << c.available << " " << c.state;
        EXPECT_EQ (status.version, c.shownVersion) << c.available << " " << c.state;
    }

    // Read from a checker: one that has not checked yet, then one whose check found 1.2.0.
    EXPECT_EQ (vindral::ui::aboutUpdateStatus (velk::online::UpdateChecker ([] (const juce::URL&, int) { return juce::String(); })).state, 0);

    kalvex::test::ServedUpdates served;
    served.finishCheck (2, "1.2.0");
    const auto found = vindral::ui::aboutUpdateStatus (served.checker());
    EXPECT_EQ (found.state, 2);
    EXPECT_EQ (found.version, "1.2.0");
}

TEST (AboutCard, ThePlugInsOwnInformation)
{
    // The accent is a global setting that aboutInfo() reads, so it is set before the record is
    // built.
    velk::setGlassAccentColour (velk::theme::brick);
    const auto info = vindral::ui::aboutInfo();

    EXPECT_EQ (info.title, "KALVEX EQ");
    EXPECT_EQ (info.subtitle, "7-BAND PASSIVE EQ");
    // The version and the build are the plug-in's real ones, so these two lines change whenever
    // those do; the equal values in Rig are only test data.
    EXPECT_EQ (info.version, "1.1.3");
    EXPECT_EQ (info.build, 40);
    EXPECT_NE (info.monogram, nullptr);
    EXPECT_NE (info.wordmark, nullptr);
    EXPECT_NE (info.makerLogo, nullptr);
    EXPECT_EQ (info.websiteUrl, "https://velkdsp.com/");
    EXPECT_EQ (info.manualUrl, "https://velkdsp.com/kalvex/manual");
    EXPECT_TRUE (info.credit.isNotEmpty());
    EXPECT_EQ (info.accent, velk::theme::brick);
    EXPECT_TRUE (info.updateStatus && info.openManual);
    EXPECT_FALSE (info.checkForUpdates) << "the editor fills it";

    velk::setGlassAccentColour (velk::theme::gold);
    EXPECT_EQ (vindral::ui::aboutInfo().accent, velk::theme::gold) << "read when the record is built";
}

TEST (AboutCard, EmbeddedLogosByFileName)
{
    for (const auto* name : { "monogram-cream.svg", "wordmark-cream.svg", "velk-horizontal-reversed.svg", "monogram-dark.svg" })
    {
        const auto drawable = vindral::ui::loadEmbeddedSvg (name);
        ASSERT_NE (drawable, nullptr) << name;
        // Catches a drawing that loads but has nothing in it.
        EXPECT_GT (drawable->getDrawableBounds().getWidth(), 0.0f) << name;
    }

    const auto wordmark = vindral::ui::loadEmbeddedSvg ("wordmark-cream.svg")->getDrawableBounds();
    EXPECT_NEAR (wordmark.getWidth() / wordmark.getHeight(), 604.4f / 120.0f, 0.05f);

    // The lookup is case-sensitive and gives null, not an empty drawing, for a name that is not
    // one of the embedded SVG files.
    for (const auto* name : { "no-such-logo.svg", "Wordmark-Cream.svg", "ui_layout.json", "bg_1x.jpg", "" })
        EXPECT_EQ (vindral::ui::loadEmbeddedSvg (name), nullptr) << name;
}

/** Renders the card the way the editor shows it, in the given update state. */
juce::Image renderCard (velk::AboutUpdate status, const juce::String& name, bool checking = false, bool atTwice = false)
{
    auto info = vindral::ui::aboutInfo();
    // Fixed here so that the pictures do not depend on the global accent, which another test
    // changes.
    info.accent = velk::theme::brick;
    info.updateStatus = [status] { return status; };
    // Never replies, so a card whose check key was clicked stays at "Checking..." while it is
    // drawn.
    info.checkForUpdates = [] (std::function<void (const juce::String&)>) {};
    auto card = std::make_unique<AboutCard> (std::move (info));
    // Taken before the card moves into the stage, which owns it from then on; the pointer is good
    // only as long as `stage` lives.
    auto* shown = card.get();

    OverlayStage stage (std::move (card), { 960, 420 });
    if (checking)
        click (shown->getCheckKey());

    saveCardPicture (stage.render (1.0f), name + ".png");
    if (atTwice)
        saveCardPicture (stage.render (2.0f), name + "@2x.png");

    // The returned picture holds the card without the stage around it, so a caller's pixel
    // positions are the card's own coordinates.
    juce::Image alone (juce::Image::ARGB, 960, 420, true);
    {
        juce::Graphics g (alone);
        // An opaque ground of a known colour, which the brightness of the left column is later
        // compared with.
        g.fillAll (velk::theme::nightTint);
        shown->paintEntireComponent (g, false);
    }
    return alone;
}

TEST (AboutCard, RenderedInEachState)
{
    // The first three calls only save pictures to look at; the pixel checks below use the last
    // one.
    renderCard ({ 0, {} }, "about-not-checked");
    renderCard ({ 1, {} }, "about-up-to-date");
    renderCard ({ 0, {} }, "about-checking", true);
    const auto image = renderCard ({ 2, "1.2.0" }, "about-update-available", false, true);

    // The left column is lighter than the card around it; the update row's value is
    // drawn in wheat (warm: red above blue).
    EXPECT_GT (image.getPixelAt (20, 400).getBrightness(), velk::theme::nightTint.getBrightness());
    bool warmText = false;
    // The value starts 34% into the 544 px wide right column: 380 + 184.96, rounded to 565. The
    // search covers x 565 to 684 and y 163 to 178, inside the second row, whose top is 117 + 36 =
    // 153.
    const int left = juce::roundToInt (380.0f + 0.34f * 544.0f);
    for (int x = left; x < left + 120 && ! warmText; ++x)
        for (int y = 153 + 10; y < 153 + 26 && ! warmText; ++y)
        {
            const auto p = image.getPixelAt (x, y);
            // One matching pixel is enough, and a range is used because smoothed glyph edges blend
            // with the ground. Neutral text fails: a grey of 230 would need a blue below 190.
            warmText = p.getRed() > 200 && p.getBlue() < p.getRed() - 40;
        }
    EXPECT_TRUE (warmText) << "the available version is highlighted";
}
} // namespace
