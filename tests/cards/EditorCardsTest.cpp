// The cards in the editor: the quick start at first start and on demand, the About
// card with the update checker behind it, and the update notice from the checker's
// results and from the top bar's badge.

#include "Launching.h"

#include "core/factory/FactoryPresets.h"
#include "core/settings/Settings.h"
#include "online/JobRunner.h"
#include "tests/editor/EditorRig.h"
#include "support/ServedUpdates.h"
#include "ui/editor/AboutCard.h"
#include "ui/editor/QuickStartPanel.h"
#include "ui/presets/PresetAdapter.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <atomic>

namespace kalvex::test
{
namespace
{
namespace keys = velk::settings::keys;

juce::PropertiesFile& settings()
{
    return *velk::settings::file();
}

/** A click as JUCE delivers it (posted), then delivered. */
void click (juce::Button& button)
{
    button.triggerClick();
    pump (20);
}

int modalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

juce::AlertWindow* topAlert()
{
    auto* manager = juce::ModalComponentManager::getInstance();
    return manager->getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (manager->getModalComponent (0)) : nullptr;
}

/** An editor over a fresh checker that answers nothing (no request leaves the
    machine), with the automatic check off and the quick start seen, unless a test
    says otherwise before opening. */
class CardsInEditor : protected ServedUpdates, public ::testing::Test
{
protected:
    CardsInEditor()
    {
        settings().setValue (keys::checkForUpdates, false);
        settings().setValue (keys::quickStartSeen, true);
        settings().setValue (keys::quickStartAtStartup, false);
    }

    ~CardsInEditor() override
    {
        close();
        velk::online::stopAllJobs();
    }

    /** The editor, shown on screen as a host opens it. */
    void open()
    {
        openHidden();
        ASSERT_NE (editor, nullptr);
        showOnScreen (screen, *editor);
        pump (60); // the posted first-start message, if any
    }

    /** The editor, built but not shown (a host may make one it never shows). */
    void openHidden()
    {
        editor = dynamic_cast<KalvexEditor*> (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        pump (60);
    }

    void close() { deleteEditor (processor, editor); }

    vindral::Platform& platform() { return processor.getPlatform(); }

    float plain (const juce::String& id)
    {
        auto* p = processor.getParameterTree().getParameter (id);
        return p != nullptr ? p->convertFrom0to1 (p->getValue()) : -1000.0f;
    }

    static bool recentContains (const juce::String& key)
    {
        return juce::StringArray::fromLines (settings().getValue (keys::recentPresets)).contains (key);
    }

    template <typename Content>
    Content* shown() const
    {
        auto* overlay = editor->getOverlay();
        return overlay != nullptr ? dynamic_cast<Content*> (overlay->getContent()) : nullptr;
    }

    juce::Image render() { return renderComponent (*editor); }

    /** Waits for the About card's updates row, and for its check to have ended. */
    bool waitForUpdatesRow (const juce::String& text)
    {
        return waitFor ([&] {
            auto* card = shown<velk::AboutCard>();
            return card != nullptr && ! card->isChecking() && card->getRows().at (1).value == text;
        });
    }

    KalvexProcessor processor;
    HeadlessWindow screen;
    KalvexEditor* editor = nullptr;
};

using QuickStartInEditor = CardsInEditor;
using AboutInEditor = CardsInEditor;
using UpdateNotice = CardsInEditor;

TEST_F (QuickStartInEditor, TheFirstStartShowsIt)
{
    settings().setValue (keys::quickStartSeen, false);
    open();

    auto* chooser = shown<vindral::ui::QuickStartPanel>();
    ASSERT_NE (chooser, nullptr) << "the first editor opens the quick start";
    const auto& tiles = chooser->getTiles();
    ASSERT_EQ (tiles.size(), kalvex::quickStartPresets().size());

    // Summaries as the preset list shows them.
    const auto entries = vindral::ui::collectPresets (processor.getParameterTree());
    const auto vocalAir = std::find_if (entries.begin(), entries.end(), [] (const auto& e) { return e.name == "Vocal Air"; });
    ASSERT_NE (vocalAir, entries.end());
    EXPECT_EQ (tiles[0].summary, vindral::ui::presetSummary (*vocalAir));
    EXPECT_TRUE (tiles[0].summary.isNotEmpty());

    EXPECT_EQ (chooser->getSelected(), 0) << "Init has no tile: the first";
    EXPECT_EQ (chooser->getBounds().getWidth(), vindral::ui::QuickStartPanel::panelWidth);
    EXPECT_TRUE (settings().getBoolValue (keys::quickStartSeen, false));
    savePicture (render(), "quick-start-at-first-start.png");

    // A preset hidden from the lists keeps its tile, without a summary.
    settings().setValue (keys::hiddenPresets, "Bass Round");
    editor->closeOverlay();
    editor->showQuickStart (true);
    ASSERT_NE (shown<vindral::ui::QuickStartPanel>(), nullptr);
    EXPECT_EQ (shown<vindral::ui::QuickStartPanel>()->getTiles().at (3).presetName, "Bass Round");
    EXPECT_TRUE (shown<vindral::ui::QuickStartPanel>()->getTiles().at (3).summary.isEmpty());

    close();
    open();
    EXPECT_EQ (editor->getOverlay(), nullptr) << "seen: the next editor does not show it";
}

TEST_F (QuickStartInEditor, TheFirstStartAndTheDailyCheckWaitUntilTheEditorIsShown)
{
    // A host that builds an editor it does not show (Ardour, loading a session).
    std::atomic<int> requests { 0 };
    serve ([&requests] (const juce::URL&, int) { ++requests; return juce::String(); });
    settings().setValue (keys::checkForUpdates, true);
    settings().setValue (keys::lastUpdateCheck, "0");
    settings().setValue (keys::quickStartSeen, false);

    openHidden();
    pump (200);
    EXPECT_EQ (editor->getOverlay(), nullptr);
    EXPECT_FALSE (settings().getBoolValue (keys::quickStartSeen, false)) << "not seen while never shown";
    EXPECT_EQ (settings().getValue (keys::lastUpdateCheck), "0") << "no daily check for an editor nobody sees";
    EXPECT_EQ (requests.load(), 0);

    // Hidden again and gone: the next editor, shown, is the first start.
    close();
    openHidden();
    showOnScreen (screen, *editor);
    EXPECT_TRUE (waitFor ([&] { return shown<vindral::ui::QuickStartPanel>() != nullptr; }, 5000));
    EXPECT_TRUE (settings().getBoolValue (keys::quickStartSeen, false));
    EXPECT_TRUE (waitFor ([&] { return requests.load() == 1; }, 5000)) << "the daily check starts once shown";
    velk::online::stopAllJobs();
}

TEST_F (QuickStartInEditor, APickLoadsThePresetAsTheHostSeesItAndCloses)
{
    open();
    ASSERT_EQ (editor->getOverlay(), nullptr);

    ASSERT_TRUE (platform().loadFactory (kalvex::factoryPresetIndex ("Bass Round"), false));
    ASSERT_TRUE (waitFor ([&] { return platform().identity().name == "Bass Round"; }));

    editor->getPanel().onLogoClick(); // the printed logo opens it
    auto* chooser = shown<vindral::ui::QuickStartPanel>();
    ASSERT_NE (chooser, nullptr);
    EXPECT_EQ (chooser->getSelected(), 3) << "the tile of the current preset";

    auto* overlay = editor->getOverlay();
    editor->showQuickStart (true);
    EXPECT_EQ (editor->getOverlay(), overlay) << "open already: nothing happens";

    EXPECT_TRUE (chooser->keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (chooser->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (editor->getOverlay(), overlay) << "closed later, not inside its own callback";

    const int program = kalvex::factoryPresetIndex ("Guitar Body");
    EXPECT_TRUE (waitFor ([&] { return editor->getOverlay() == nullptr && processor.getCurrentProgram() == program; }));
    EXPECT_EQ (editor->getTopBar().getBadge(), "");
    EXPECT_NEAR (plain ("a320"), 2.5f, 1.0e-4f);
    EXPECT_TRUE (recentContains ("F:Guitar Body")) << "a pick counts as recent";
}

TEST_F (QuickStartInEditor, TheStartUpToggleAndBrowseAll)
{
    open();
    editor->showQuickStart (true);
    auto* chooser = shown<vindral::ui::QuickStartPanel>();
    ASSERT_NE (chooser, nullptr);
    EXPECT_FALSE (chooser->getShowAtStartupToggle().getToggleState());

    chooser->getShowAtStartupToggle().triggerClick();
    pump (20);
    EXPECT_TRUE (editor->getQuickStartAtStartup());

    chooser->getBrowseAllButton().triggerClick();
    EXPECT_TRUE (waitFor ([&] { return editor->getPresetBrowser() != nullptr; })) << "BROWSE ALL opens the preset browser";
    EXPECT_EQ (shown<vindral::ui::QuickStartPanel>(), nullptr) << "in its place";

    close();
    open();
    EXPECT_NE (shown<vindral::ui::QuickStartPanel>(), nullptr) << "shown at start-up";

    editor->showQuickStart (false);
    EXPECT_EQ (editor->getOverlay(), nullptr);
    editor->showAbout();
    editor->showQuickStart (false);
    EXPECT_NE (shown<velk::AboutCard>(), nullptr) << "closing the quick start leaves other cards alone";
}

TEST_F (AboutInEditor, TheCardFollowsTheUpdateState)
{
    open();
    editor->showAbout();
    auto* card = shown<velk::AboutCard>();
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getBounds().getWidth(), 960);
    EXPECT_EQ (card->getRows().at (1).value, "Not checked");

    auto* overlay = editor->getOverlay();
    editor->showAbout();
    EXPECT_EQ (editor->getOverlay(), overlay) << "open already: nothing happens";

    finishCheck (1);
    editor->getEditorLink().onUpdateStateChanged();
    EXPECT_EQ (card->getRows().at (1).value, "Up to date");

    finishCheck (2, "1.2.0");
    editor->getEditorLink().onUpdateStateChanged();
    EXPECT_EQ (card->getRows().at (1).value, "Version 1.2.0 available");
    EXPECT_EQ (editor->getTopBar().getBadge(), "UPDATE 1.2.0");
    savePicture (render(), "about-in-editor.png");
}

TEST_F (AboutInEditor, CheckNowAnswersTheCard)
{
    RecordingLauncher launcher;
    open();
    editor->showAbout();
    ASSERT_NE (shown<velk::AboutCard>(), nullptr);

    // No answer: the card says so, and no message box opens.
    click (shown<velk::AboutCard>()->getCheckKey());
    EXPECT_TRUE (waitForUpdatesRow ("Could not check"));
    pump (60);
    EXPECT_EQ (modalCount(), 0);

    // Up to date: the card says so, and no message box opens.
    serve (signedAnswerFor ("1.0.0"));
    click (shown<velk::AboutCard>()->getCheckKey());
    EXPECT_TRUE (waitForUpdatesRow ("Up to date"));
    pump (60);
    EXPECT_EQ (modalCount(), 0);

    // The card's answer is used up: a check it did not ask for answers in a message
    // box in the editor's look.
    ASSERT_TRUE (editor->getEditorLink().checkNow());
    ASSERT_TRUE (waitFor ([] { return topAlert() != nullptr; }));
    EXPECT_EQ (topAlert()->getName(), "KALVEX EQ");
    EXPECT_EQ (topAlert()->getNumButtons(), 1);
    EXPECT_EQ (&topAlert()->getLookAndFeel(), &editor->getMenuLook());
    EXPECT_FALSE (shown<velk::AboutCard>()->isChecking());
    static_cast<juce::Component*> (topAlert())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump (40);
    EXPECT_EQ (modalCount(), 0);

    // An update: the card shows it and the update notice opens.
    serve (signedAnswerFor ("1.2.0", false, "2026-01-10", { "Faster" }));
    click (shown<velk::AboutCard>()->getCheckKey());
    EXPECT_TRUE (waitForUpdatesRow ("Version 1.2.0 available"));
    ASSERT_TRUE (waitFor ([] { return topAlert() != nullptr; }));
    EXPECT_EQ (topAlert()->getName(), "Update available");
    EXPECT_EQ (topAlert()->getNumButtons(), 2);
    EXPECT_EQ (editor->getTopBar().getBadge(), "UPDATE 1.2.0");

    static_cast<juce::Component*> (topAlert())->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump (40);
    EXPECT_EQ (launcher.opened, juce::StringArray ("https://velkdsp.com/kalvex/download"));
}

TEST_F (AboutInEditor, TheReplyTextsAndAClosedCard)
{
    open();

    // An update while the card waits answers the card, and the notice opens as well.
    // The card's check gets no answer until the server is let go.
    auto hold = std::make_shared<juce::WaitableEvent>();
    serve ([hold] (const juce::URL&, int) {
        hold->wait (10000);
        return juce::String();
    });
    editor->showAbout();
    click (shown<velk::AboutCard>()->getCheckKey());
    ASSERT_TRUE (shown<velk::AboutCard>()->isChecking());
    velk::online::UpdateInfo info;
    info.latest = "1.2.0";
    editor->getEditorLink().onUpdateAvailable (info);
    EXPECT_FALSE (shown<velk::AboutCard>()->isChecking());
    ASSERT_NE (topAlert(), nullptr) << "the notice opens as well";
    EXPECT_EQ (topAlert()->getNumButtons(), 1) << "no https link: LATER alone";
    static_cast<juce::Component*> (topAlert())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump (40);

    // The card's answer is used up: the end of its check becomes a plain message.
    hold->signal();
    ASSERT_TRUE (waitFor ([] { return topAlert() != nullptr; }));
    EXPECT_EQ (topAlert()->getName(), "KALVEX EQ");
    EXPECT_FALSE (shown<velk::AboutCard>()->isChecking());
    static_cast<juce::Component*> (topAlert())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump (40);
    editor->closeOverlay();

    // The card closes before the answer: the result becomes a plain message.
    // The server answers only once the card is closed.
    auto reply = std::make_shared<juce::WaitableEvent>();
    serve ([reply] (const juce::URL&, int) {
        reply->wait (10000);
        return juce::String();
    });
    editor->showAbout();
    click (shown<velk::AboutCard>()->getCheckKey());
    EXPECT_TRUE (shown<velk::AboutCard>()->isChecking());
    editor->closeOverlay();
    reply->signal();
    ASSERT_TRUE (waitFor ([] { return topAlert() != nullptr; }));
    EXPECT_EQ (topAlert()->getName(), "KALVEX EQ");
    EXPECT_EQ (topAlert()->getNumButtons(), 1);
    EXPECT_EQ (&topAlert()->getLookAndFeel(), &editor->getMenuLook());
}

TEST_F (UpdateNotice, TheBadgeOpensItOnlyForAnUpdate)
{
    RecordingLauncher launcher;
    open();

    editor->getTopBar().onBadge();
    pump (20);
    EXPECT_EQ (modalCount(), 0) << "no badge, no notice";

    finishCheck (2, "1.2.0");
    editor->getEditorLink().onUpdateStateChanged();
    ASSERT_EQ (editor->getTopBar().getBadge(), "UPDATE 1.2.0");
    editor->getTopBar().onBadge();
    ASSERT_NE (topAlert(), nullptr);
    EXPECT_EQ (topAlert()->getNumButtons(), 2);

    // The notice closes with the editor and opens nothing.
    close();
    pump (40);
    EXPECT_EQ (modalCount(), 0);
    EXPECT_TRUE (launcher.opened.isEmpty());
}

TEST_F (UpdateNotice, TheDailyCheckAnnouncesACriticalUpdate)
{
    serve (signedAnswerFor ("1.3.0", true, "2026-01-10", { "Faster" }));
    settings().setValue (keys::checkForUpdates, true);
    settings().setValue (keys::lastUpdateCheck, "0");

    open();
    ASSERT_TRUE (waitFor ([] { return topAlert() != nullptr; }, 5000)) << "announced once the check is done";
    EXPECT_EQ (topAlert()->getName(), "Update available");
    EXPECT_TRUE (waitFor ([&] { return editor->getTopBar().getBadge() == "UPDATE 1.3.0"; }));
}
} // namespace
} // namespace kalvex::test
