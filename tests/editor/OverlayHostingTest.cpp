// One overlay at a time over the editor's canvas, closed only from posted messages;
// and the dialogs, menus and file chooser the editor opens, which close with it.

#include "EditorRig.h"
#include "ui/editor/OverlayFit.h"

namespace kalvex::test
{
namespace
{
// Checks how the editor's overlay cards and modal windows are sized, stacked, closed and
// destroyed. Sizing is tried first as plain numbers, then on the cards the editor really opens,
// which expect the same figures. Deletion is watched through SafePointers, which turn null when
// their component goes. Close requests made inside an overlay are posted, so a check before pump()
// proves nothing has closed yet and a check after it proves the result; moving a pump() changes
// what a test shows. The last two tests contrast an editor destroyed under an open window with one
// still there to receive the answer.
int modalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

// Looks at direct children alone. A count of 1 after a replacement therefore also proves that the
// earlier overlay has left the view.
int overlaysIn (juce::Component& view)
{
    int n = 0;
    for (auto* child : view.getChildren())
        n += dynamic_cast<velk::GlassOverlay*> (child) != nullptr ? 1 : 0;
    return n;
}

using Overlays = EditorRig;

TEST_F (Overlays, TheCommonScaleFitsTheContent)
{
    struct Case { int w, h; float scale; int width, height; };
    // The bounds are in the overlay's own units, before scaling: 1215 x 0.8228571 = 999.8 and 656
    // x 0.8228571 = 539.8. At that common scale a width of 1400 would take 1152 and a height of
    // 700 would take 576, so the last two rows get smaller scales, which bring them to 976 wide
    // and 528 high.
    const Case cases[] {
        { 1180, 560, 0.8228571f, 1215, 656 }, // preset browser
        { 1100, 470, 0.8228571f, 1215, 656 }, // quick start
        { 960, 420, 0.8228571f, 1215, 656 },  // about card
        { 1400, 600, 976.0f / 1400.0f, 1434, 775 },
        { 700, 700, 528.0f / 700.0f, 1326, 716 },
    };

    for (const auto& c : cases)
    {
        const auto fit = vindral::ui::overlayFit ({ c.w, c.h }, { KalvexEditor::canvasWidth, KalvexEditor::canvasHeight });
        EXPECT_FLOAT_EQ (fit.scale, c.scale) << c.w << " x " << c.h;
        EXPECT_EQ (fit.bounds, juce::Rectangle<int> (0, 0, c.width, c.height)) << c.w << " x " << c.h;
    }
}

TEST_F (Overlays, EachCardOpensFittedOverTheCanvasAndReplacesTheOpenOne)
{
    struct Card { const char* name; std::function<void (KalvexEditor&)> open; int w, h; };
    // These sizes are the contents' own, before scaling, and repeat the first three rows of the
    // sizing test; a card that changes size has to be changed in both places.
    const Card cards[] {
        { "preset browser", [] (KalvexEditor& e) { e.showPresetBrowser (true); }, 1180, 560 },
        { "quick start", [] (KalvexEditor& e) { e.showQuickStart (true); }, 1100, 470 },
        { "about card", [] (KalvexEditor& e) { e.showAbout(); }, 960, 420 },
    };

    auto& view = editor->getView();

    for (const auto& card : cards)
    {
        card.open (*editor);

        auto* overlay = editor->getOverlay();
        ASSERT_NE (overlay, nullptr) << card.name;
        // Held weakly because closeOverlay() deletes the content, which a plain pointer could not
        // show.
        juce::Component::SafePointer<juce::Component> content (overlay->getContent());
        EXPECT_EQ (overlay->getParentComponent(), &view);
        EXPECT_EQ (view.getChildren().getLast(), overlay) << "topmost";
        EXPECT_EQ (overlaysIn (view), 1);
        EXPECT_FLOAT_EQ (overlay->getTransform().mat00, 0.8228571f) << card.name;
        EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 1215, 656)) << card.name;
        // Centred with whole-number division: for the preset browser 607 - 590 = 17 and 328 - 280
        // = 48, so its content sits at (17, 48).
        EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (1215 / 2 - card.w / 2, 656 / 2 - card.h / 2, card.w, card.h))
            << card.name;
        // getBounds() leaves the transform out, while getBoundsInParent() applies it and rounds
        // outwards, so this one speaks of the area really covered.
        EXPECT_TRUE (overlay->getBoundsInParent().contains (view.getLocalBounds())) << "it covers the canvas";

        editor->closeOverlay();
        EXPECT_EQ (content, nullptr) << card.name;
        EXPECT_EQ (overlaysIn (view), 0);
    }

    // Replacing without closing first.
    editor->showAbout();
    // Both contents are tracked, so that the old one is seen to be deleted while the new one
    // lives.
    juce::Component::SafePointer<juce::Component> first (editor->getOverlay()->getContent());
    editor->showQuickStart (true);
    juce::Component::SafePointer<juce::Component> second (editor->getOverlay()->getContent());
    EXPECT_EQ (first, nullptr);
    EXPECT_NE (second, nullptr);
    EXPECT_EQ (overlaysIn (view), 1);

    savePicture (render(), "overlay.png");

    editor->closeOverlay();
    EXPECT_EQ (second, nullptr);
}

TEST_F (Overlays, CloseRequestsFromInsideRunFromAPostedMessage)
{
    juce::Component::SafePointer<juce::Component> content;
    // Opens a fresh about card and points the shared SafePointer at its content; each step below
    // needs a new one because the step before closed it.
    const auto openCard = [&]
    {
        editor->showAbout();
        content = editor->getOverlay()->getContent();
        return editor->getOverlay();
    };

    // Escape.
    auto* overlay = openCard();
    EXPECT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (editor->getOverlay(), overlay) << "not deleted inside its own callback";
    EXPECT_NE (content, nullptr);
    pump();
    EXPECT_EQ (editor->getOverlay(), nullptr);
    EXPECT_EQ (content, nullptr);

    // A click where the top bar is lands on the overlay, outside the card.
    overlay = openCard();
    // In the overlay's units the about card starts at y = 328 - 210 = 118, about 97 on the view,
    // so y = 20 is well above it.
    clickAt (editor->getView(), { 500, 20 });
    EXPECT_EQ (editor->getOverlay(), overlay);
    pump();
    EXPECT_EQ (editor->getOverlay(), nullptr);

    // Its close button.
    overlay = openCard();
    juce::Component* closeButton = nullptr;
    for (auto* child : overlay->getChildren())
        if (child->getName() == "close")
            closeButton = child;
    ASSERT_NE (closeButton, nullptr);
    // The button's bounds are relative to the overlay, so the click is given to the overlay and
    // not to the view.
    clickAt (*overlay, closeButton->getBounds().getCentre());
    pump();
    EXPECT_EQ (editor->getOverlay(), nullptr);

    // A click on the card (away from its keys) keeps it open.
    overlay = openCard();
    clickAt (*overlay, overlay->getContentBounds().getTopLeft() + juce::Point<int> (20, 20));
    pump();
    EXPECT_EQ (editor->getOverlay(), overlay);

    editor->closeOverlay();
    EXPECT_EQ (content, nullptr);
}

TEST_F (Overlays, TheEditorGoesWithItsOverlayAndLateClosesDoNothing)
{
    editor->showAbout();
    juce::Component::SafePointer<juce::Component> content (editor->getOverlay()->getContent());
    // The close is now posted but has not run; close() below destroys the editor with that message
    // still waiting.
    ASSERT_TRUE (editor->getOverlay()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    close();
    EXPECT_EQ (content, nullptr);

    // The close posted by the editor that is gone does not reach the next one.
    open();
    editor->showAbout();
    auto* overlay = editor->getOverlay();
    // Runs the message left over from the first editor while the second has a card open, which
    // must stay.
    pump();
    EXPECT_EQ (editor->getOverlay(), overlay);

    // While the editor lives, the close runs later.
    ASSERT_TRUE (overlay->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (editor->getOverlay(), overlay);
    pump();
    EXPECT_EQ (editor->getOverlay(), nullptr);
}

//==============================================================================
using ClosesWithTheEditor = EditorRig;

TEST_F (ClosesWithTheEditor, QuestionsMessagesMenusAndTheFileChooser)
{
    using Opener = std::function<void (KalvexEditor&, int& calls)>;

    // An opener gets the editor and a counter, which its callback raises if it is ever called.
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
        // Exactly one modal window must be up, so that the component fetched next is surely the
        // one this case opened.
        ASSERT_EQ (modalCount(), 1) << c.what;

        juce::Component::SafePointer<juce::Component> window (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (window.getComponent(), nullptr) << c.what;
        EXPECT_EQ (&window->getLookAndFeel(), &editor->getMenuLook()) << c.what;

        close();
        // Right after the editor goes the window may still exist, but hidden; its deletion is
        // checked after the message loop has run.
        EXPECT_TRUE (window == nullptr || ! window->isVisible()) << c.what << " closes with the editor";
        pump (150);
        EXPECT_EQ (window.getComponent(), nullptr) << c.what;
        EXPECT_EQ (modalCount(), 0) << c.what;
        EXPECT_EQ (calls, 0) << c.what << ": nothing calls into the deleted editor";
        // The menu look belongs to the editor, so it must not have become the application's
        // default, which would outlive it.
        EXPECT_EQ (dynamic_cast<velk::MenuLook*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

        open();
    }
}

TEST_F (ClosesWithTheEditor, AnswersStillReachALivingEditor)
{
    int yes = 0;
    // A SafePointer again, since answering the question ends the alert window.
    juce::Component::SafePointer<juce::AlertWindow> question
        = editor->askQuestion ("Save preset", "Replace it?", "REPLACE", "CANCEL", [&] (KalvexEditor&) { ++yes; });
    ASSERT_NE (question.getComponent(), nullptr);
    // Called through the base class, where keyPressed is public. Return presses the first button,
    // here REPLACE.
    static_cast<juce::Component*> (question.getComponent())->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ (yes, 1);

    // Starts at -1 so that a dismissal, reported as 0, can be told from a callback that never ran.
    // Choosing the item would give 7.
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
