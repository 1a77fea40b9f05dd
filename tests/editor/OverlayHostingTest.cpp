// One overlay at a time over the editor's canvas, closed only from posted messages;
// and the dialogs, menus and file chooser the editor opens, which close with it.

#include "EditorRig.h"

namespace kalvex::test
{
namespace
{
/** A flat content that reports its deletion. */
struct TrackedContent : FlatContent
{
    explicit TrackedContent (bool& deletedFlag) : deleted (deletedFlag) { deleted = false; }
    ~TrackedContent() override { deleted = true; }
    bool& deleted;
};

int modalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

int overlaysIn (juce::Component& view)
{
    int n = 0;
    for (auto* child : view.getChildren())
        n += dynamic_cast<velk::GlassOverlay*> (child) != nullptr ? 1 : 0;
    return n;
}

using Overlays = EditorRig;

TEST_F (Overlays, OpenFitsTheContentAtTheCommonScaleAndReplacesTheOpenOne)
{
    struct Case { int w, h; float scale; int width, height; };
    const Case cases[] {
        { 1180, 560, 0.8228571f, 1215, 656 }, // preset browser
        { 1100, 470, 0.8228571f, 1215, 656 }, // quick start
        { 960, 420, 0.8228571f, 1215, 656 },  // about card
        { 1400, 600, 976.0f / 1400.0f, 1434, 775 },
        { 700, 700, 528.0f / 700.0f, 1326, 716 },
    };

    auto& view = editor->getView();

    for (const auto& c : cases)
    {
        bool deleted = false;
        KalvexEditorProbe::openOverlay (*editor, std::make_unique<TrackedContent> (deleted), { c.w, c.h });

        auto* overlay = editor->getOverlay();
        ASSERT_NE (overlay, nullptr);
        EXPECT_EQ (overlay->getParentComponent(), &view);
        EXPECT_EQ (view.getChildren().getLast(), overlay) << "topmost";
        EXPECT_EQ (overlaysIn (view), 1);
        EXPECT_FLOAT_EQ (overlay->getTransform().mat00, c.scale) << c.w << " x " << c.h;
        EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height)) << c.w << " x " << c.h;
        EXPECT_EQ (overlay->getContent()->getBounds(),
                   juce::Rectangle<int> (c.width / 2 - c.w / 2, c.height / 2 - c.h / 2, c.w, c.h));
        EXPECT_TRUE (overlay->getBoundsInParent().contains (view.getLocalBounds())) << "it covers the canvas";

        editor->closeOverlay();
        EXPECT_TRUE (deleted);
        EXPECT_EQ (overlaysIn (view), 0);
    }

    // Replacing without closing first.
    bool first = false, second = false;
    KalvexEditorProbe::openOverlay (*editor, std::make_unique<TrackedContent> (first), { 960, 420 });
    KalvexEditorProbe::openOverlay (*editor, std::make_unique<TrackedContent> (second), { 1100, 470 });
    EXPECT_TRUE (first);
    EXPECT_FALSE (second);
    EXPECT_EQ (overlaysIn (view), 1);

    savePicture (render(), "overlay.png");

    // Closed while its flag still exists.
    editor->closeOverlay();
    EXPECT_TRUE (second);
}

TEST_F (Overlays, CloseRequestsFromInsideRunFromAPostedMessage)
{
    bool deleted = false;
    const auto openTracked = [&]
    {
        KalvexEditorProbe::openOverlay (*editor, std::make_unique<TrackedContent> (deleted), { 1180, 560 });
        return editor->getOverlay();
    };

    // Escape.
    auto* overlay = openTracked();
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (editor->getOverlay(), overlay) << "not deleted inside its own callback";
    EXPECT_FALSE (deleted);
    pump();
    EXPECT_EQ (editor->getOverlay(), nullptr);
    EXPECT_TRUE (deleted);

    // A click where the top bar is lands on the overlay, outside the card.
    overlay = openTracked();
    clickAt (editor->getView(), { 500, 20 });
    EXPECT_EQ (editor->getOverlay(), overlay);
    pump();
    EXPECT_EQ (editor->getOverlay(), nullptr);

    // Its close button.
    overlay = openTracked();
    juce::Component* closeButton = nullptr;
    for (auto* child : overlay->getChildren())
        if (child->getName() == "close")
            closeButton = child;
    ASSERT_NE (closeButton, nullptr);
    clickAt (*overlay, closeButton->getBounds().getCentre());
    pump();
    EXPECT_EQ (editor->getOverlay(), nullptr);

    // A click on the content keeps it open.
    overlay = openTracked();
    clickAt (*overlay, overlay->getContentBounds().getCentre());
    pump();
    EXPECT_EQ (editor->getOverlay(), overlay);

    // Closed while its flag still exists.
    editor->closeOverlay();
    EXPECT_TRUE (deleted);
}

TEST_F (Overlays, TheEditorGoesWithItsOverlayAndLateStepsDoNothing)
{
    bool deleted = false;
    KalvexEditorProbe::openOverlay (*editor, std::make_unique<TrackedContent> (deleted), { 1100, 470 });
    ASSERT_TRUE (editor->getOverlay()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    int lateSteps = 0;
    KalvexEditorProbe::closeLater (*editor, [&] (KalvexEditor&) { ++lateSteps; });

    close();
    EXPECT_TRUE (deleted);
    pump();
    EXPECT_EQ (lateSteps, 0);

    // While the editor lives, the step runs once, later.
    open();
    KalvexEditorProbe::closeLater (*editor, [&] (KalvexEditor&) { ++lateSteps; });
    EXPECT_EQ (lateSteps, 0);
    pump();
    EXPECT_EQ (lateSteps, 1);
}

TEST_F (Overlays, CheckMessagesGoToThePendingReplyElseToAMessage)
{
    juce::StringArray replies;
    KalvexEditorProbe::setPendingAboutReply (*editor, [&] (const juce::String& text) { replies.add (text); });
    KalvexEditorProbe::onCheckMessage (*editor, "You're up to date.");
    EXPECT_EQ (replies, juce::StringArray ("You're up to date."));
    EXPECT_FALSE (KalvexEditorProbe::hasPendingAboutReply (*editor));
    EXPECT_EQ (modalCount(), 0);

    KalvexEditorProbe::setPendingAboutReply (*editor, [&] (const juce::String& text) { replies.add (text); });
    editor->closeOverlay();
    EXPECT_FALSE (KalvexEditorProbe::hasPendingAboutReply (*editor)) << "closing drops the reply";

    KalvexEditorProbe::onCheckMessage (*editor, "Could not check for updates.");
    ASSERT_EQ (modalCount(), 1);
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "KALVEX EQ");
    EXPECT_EQ (alert->getNumButtons(), 1);
    EXPECT_EQ (&alert->getLookAndFeel(), &editor->getMenuLook());

    static_cast<juce::Component*> (alert)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
    EXPECT_EQ (modalCount(), 0);
    EXPECT_EQ (replies.size(), 1);
}

//==============================================================================
using ClosesWithTheEditor = EditorRig;

TEST_F (ClosesWithTheEditor, QuestionsMessagesMenusAndTheFileChooser)
{
    using Opener = std::function<void (KalvexEditor&, int& calls)>;

    struct Case { const char* what; Opener open; };
    const Case cases[] {
        { "question", [] (KalvexEditor& e, int& calls)
          { e.askQuestion ("Save preset", "Replace it?", "REPLACE", "CANCEL", [&calls] (KalvexEditor&) { ++calls; }); } },
        { "message", [] (KalvexEditor& e, int&) { e.showMessage ("Saved."); } },
        { "menu", [] (KalvexEditor& e, int& calls)
          {
              juce::PopupMenu menu;
              menu.addItem (1, "One");
              menu.addItem (2, "Two");
              e.showMenu (menu, &e.getTopBar().getMenuKey(), [&calls] (KalvexEditor&, int) { ++calls; });
          } },
        { "file chooser", [] (KalvexEditor& e, int& calls)
          {
              e.launchFileChooser (std::make_unique<juce::FileChooser> ("Load preset file", juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                                        "*.kalvex", false),
                                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                   [&calls] (KalvexEditor&, const juce::FileChooser&) { ++calls; });
          } },
    };

    for (const auto& c : cases)
    {
        // Each opens at once. No message loop runs before the editor goes: a popup
        // menu dismisses itself at its next tick once the test process stops being
        // the foreground application, which another window on the display decides.
        int calls = 0;
        c.open (*editor, calls);
        ASSERT_EQ (modalCount(), 1) << c.what;

        juce::Component::SafePointer<juce::Component> window (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (window.getComponent(), nullptr) << c.what;
        EXPECT_EQ (&window->getLookAndFeel(), &editor->getMenuLook()) << c.what;

        close();
        EXPECT_TRUE (window == nullptr || ! window->isVisible()) << c.what << " closes with the editor";
        pump (150);
        EXPECT_EQ (window.getComponent(), nullptr) << c.what;
        EXPECT_EQ (modalCount(), 0) << c.what;
        EXPECT_EQ (calls, 0) << c.what << ": nothing calls into the deleted editor";
        EXPECT_EQ (dynamic_cast<velk::MenuLook*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

        open();
    }
}

TEST_F (ClosesWithTheEditor, AnswersStillReachALivingEditor)
{
    int yes = 0;
    juce::Component::SafePointer<juce::AlertWindow> question
        = editor->askQuestion ("Save preset", "Replace it?", "REPLACE", "CANCEL", [&] (KalvexEditor&) { ++yes; });
    ASSERT_NE (question.getComponent(), nullptr);
    static_cast<juce::Component*> (question.getComponent())->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ (yes, 1);

    int chosen = -1;
    juce::PopupMenu menu;
    menu.addItem (7, "Seven");
    editor->showMenu (menu, &editor->getTopBar().getMenuKey(), [&] (KalvexEditor&, int result) { chosen = result; });
    pump();
    juce::PopupMenu::dismissAllActiveMenus();
    pump();
    EXPECT_EQ (chosen, 0) << "dismissed";
}
} // namespace
} // namespace kalvex::test
