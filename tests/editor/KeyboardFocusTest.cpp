// Where the keys go: the editor in a window the way a host wrapper holds it, driven
// by mouse and key events delivered through the window's peer, with the host
// taking the window's focus away and handing it back as embedding hosts do.

#include "MenuRig.h"

#include "core/presets/Presets.h"
#include "support/HeadlessWindow.h"
#include "ui/editor/QuickStartPanel.h"
#include "ui/presets/PresetBrowser.h"
#include "ui/presets/PresetMetaPlate.h"

#include <functional>
#include <iostream>

namespace kalvex::test
{
class KeyboardFocus;

/** One row of the table: a name, then what to do and what to expect. */
struct FocusCase
{
    const char* name;
    std::function<void (KeyboardFocus&)> run;
};

inline std::ostream& operator<< (std::ostream& os, const FocusCase& c) { return os << c.name; }

namespace
{
/** The window a host wrapper puts the editor in: it takes no focus itself. */
struct HostWindow : HeadlessWindow
{
};

class FocusRig : public MenuEditorRig
{
protected:
    FocusRig()
    {
        window.addAndMakeVisible (*editor);
        editor->setTopLeftPosition (0, 0);
        window.show ({ 0, 0, editor->getWidth(), editor->getHeight() });
        pump (60);
    }

    ~FocusRig() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pump (30);
        window.removeChildComponent (editor);
        close();
    }

    HeadlessPeer& peer() { return *dynamic_cast<HeadlessPeer*> (window.getPeer()); }

    /** A left click through the window's peer at a point of the component (its
        centre by default), as the mouse delivers it. */
    void click (juce::Component& target, std::optional<juce::Point<int>> at = {})
    {
        const auto local = at.value_or (target.getLocalBounds().getCentre());
        const auto inWindow = window.getLocalPoint (&target, local.toFloat());
        mouse (inWindow, {});
        mouse (inWindow, juce::ModifierKeys::leftButtonModifier);
        mouse (inWindow, {});
        pump (30);
    }

    /** A key through the window's peer, to whatever holds the focus. */
    bool key (const juce::KeyPress& k)
    {
        const auto used = peer().handleKeyPress (k);
        pump (30);
        return used;
    }

    bool key (int code, int mods = 0) { return key (juce::KeyPress (code, juce::ModifierKeys (mods), 0)); }

    void type (const juce::String& text)
    {
        for (auto c : text)
            peer().handleKeyPress (juce::KeyPress ((int) c, {}, c));
        pump (30);
    }

    void ctrl (int letter, bool shift = false)
    {
        key (juce::KeyPress (letter, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier
                                                         | (shift ? juce::ModifierKeys::shiftModifier : 0)), 0));
    }

    /** The host moves the system focus elsewhere: the window loses it. */
    void hostTakesFocus()
    {
        peer().focused = false;
        peer().handleFocusLoss();
        pump (30);
    }

    /** The host hands the window the system focus back. */
    void hostGivesFocusBack()
    {
        peer().focused = true;
        peer().handleFocusGain();
        pump (30);
    }

    velk::PresetMetaPlate* card()
    {
        auto& view = editor->getView();
        for (int i = view.getNumChildComponents(); --i >= 0;)
            if (auto* c = dynamic_cast<velk::PresetMetaPlate*> (view.getChildComponent (i)); c != nullptr && ! c->isClosed())
                return c;
        return nullptr;
    }

    vindral::ui::QuickStartPanel* quickStart()
    {
        auto* overlay = editor->getOverlay();
        return overlay != nullptr ? dynamic_cast<vindral::ui::QuickStartPanel*> (overlay->getContent()) : nullptr;
    }

    /** A click into a card field at its left end, with the host's focus churn around it
        that leaves JUCE pointing at what held the focus before: the window loses the
        focus, the click moves it (the system grants it at once), and the window gets
        it back. */
    void clickThroughHostChurn (juce::Component& target, std::optional<juce::Point<int>> at = {})
    {
        hostTakesFocus();
        click (target, at);
        hostGivesFocusBack();
    }

    void pumpFor (int milliseconds) { pump (milliseconds); }

    /** The pointer moved (no button down) to a point of the component, through the peer. */
    void hover (juce::Component& target, juce::Point<int> at)
    {
        mouse (window.getLocalPoint (&target, at.toFloat()), {});
    }

    HostWindow window;

private:
    void mouse (juce::Point<float> at, int mods)
    {
        eventClock += 1000;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (mods),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::Time::currentTimeMillis() + eventClock);
    }

    juce::int64 eventClock = 0;
};
} // namespace

class KeyboardFocus : public FocusRig, public ::testing::WithParamInterface<FocusCase>
{
public:
    using FocusRig::card;
    using FocusRig::click;
    using FocusRig::clickThroughHostChurn;
    using FocusRig::ctrl;
    using FocusRig::hostGivesFocusBack;
    using FocusRig::hostTakesFocus;
    using FocusRig::key;
    using FocusRig::peer;
    using FocusRig::pumpFor;
    using FocusRig::plain;
    using FocusRig::quickStart;
    using FocusRig::turn;
    using FocusRig::type;
    using FocusRig::window;
    KalvexEditor& ed() { return *editor; }
    KalvexProcessor& proc() { return processor; }
};

TEST_P (KeyboardFocus, KeysReachWhatTheUserWorksIn)
{
    GetParam().run (*this);
}

namespace
{
void undoRedoKeysWork (KeyboardFocus& t, const juce::String& id, float before, float after)
{
    t.ctrl ('Z');
    EXPECT_NEAR (t.plain (id), before, 0.01f) << "Ctrl+Z undoes";
    t.ctrl ('Z', true);
    EXPECT_NEAR (t.plain (id), after, 0.01f) << "Ctrl+Shift+Z redoes";
    t.ctrl ('Z');
    t.ctrl ('Y');
    EXPECT_NEAR (t.plain (id), after, 0.01f) << "Ctrl+Y redoes";
}

void openSaveAs (KeyboardFocus& t)
{
    t.click (t.ed().getPanel());
    t.clickThroughHostChurn (t.ed().getTopBar().getSaveAsKey());
    ASSERT_NE (t.card(), nullptr) << "SAVE AS opens the card";
}

const std::vector<FocusCase> focusCases {
    { "ValueEditorReturnThenShortcuts", [] (KeyboardFocus& t)
      {
          t.turn ("a800", 2.0f);
          t.ed().getPanel().showValueEditor ("a800");
          t.type ("4");
          t.key (juce::KeyPress::returnKey);
          ASSERT_NEAR (t.plain ("a800"), 4.0f, 0.01f) << "Return commits the typed value";
          undoRedoKeysWork (t, "a800", 2.0f, 4.0f);
      } },
    { "ValueEditorEscapeThenShortcuts", [] (KeyboardFocus& t)
      {
          t.turn ("a800", 2.0f);
          t.turn ("a800", 3.0f);
          t.ed().getPanel().showValueEditor ("a800");
          t.type ("5");
          t.key (juce::KeyPress::escapeKey);
          ASSERT_NEAR (t.plain ("a800"), 3.0f, 0.01f) << "Escape commits nothing";
          undoRedoKeysWork (t, "a800", 2.0f, 3.0f);
      } },
    { "UndoKeyClickedUntilDisabledThenShortcuts", [] (KeyboardFocus& t)
      {
          t.turn ("a800", 2.0f);
          t.ed().refreshTopBar();
          auto& undoKey = t.ed().getTopBar().getUndoKey();
          ASSERT_TRUE (undoKey.isEnabled());
          t.click (undoKey);
          t.ed().refreshTopBar();
          t.pumpFor (60);
          ASSERT_NEAR (t.plain ("a800"), 0.0f, 0.01f) << "the undo key undoes";
          ASSERT_FALSE (undoKey.isEnabled()) << "nothing left to undo";
          t.ctrl ('Z', true);
          EXPECT_NEAR (t.plain ("a800"), 2.0f, 0.01f) << "Ctrl+Shift+Z redoes";
          undoRedoKeysWork (t, "a800", 0.0f, 2.0f);
      } },
    { "QuickStartFromTheLogoTakesEscape", [] (KeyboardFocus& t)
      {
          auto& panel = t.ed().getPanel();
          t.click (panel);
          t.clickThroughHostChurn (panel, vindral::ui::KalvexPanel::logoArea().getCentre());
          ASSERT_NE (t.quickStart(), nullptr) << "the logo opens the quick start";
          t.key (juce::KeyPress::escapeKey);
          EXPECT_EQ (t.ed().getOverlay(), nullptr) << "Escape closes it";
      } },
    { "QuickStartFromTheLogoTakesArrowsAndReturn", [] (KeyboardFocus& t)
      {
          auto& panel = t.ed().getPanel();
          t.click (panel);
          t.clickThroughHostChurn (panel, vindral::ui::KalvexPanel::logoArea().getCentre());
          auto* chooser = t.quickStart();
          ASSERT_NE (chooser, nullptr);
          const auto first = chooser->getSelected();
          t.key (juce::KeyPress::rightKey);
          EXPECT_NE (chooser->getSelected(), first) << "the arrow keys move the selection";
          t.key (juce::KeyPress::returnKey);
          t.pumpFor (100);
          EXPECT_EQ (t.ed().getOverlay(), nullptr) << "Return picks the selected tile and closes";
      } },
    { "QuickStartOpenedBeforeTheWindowHasFocus", [] (KeyboardFocus& t)
      {
          // At first start the quick start opens while the host still holds the
          // system focus; the window gets it later.
          t.hostTakesFocus();
          t.peer().grantsFocus = false;
          t.ed().showQuickStart (true);
          ASSERT_NE (t.quickStart(), nullptr);
          t.peer().grantsFocus = true;
          t.hostGivesFocusBack();
          t.key (juce::KeyPress::escapeKey);
          EXPECT_EQ (t.ed().getOverlay(), nullptr) << "Escape closes it";
      } },
    { "AboutCardTakesEscapeEveryTime", [] (KeyboardFocus& t)
      {
          // Opened from the main menu, whose window holds the system focus while it is
          // open: the window may get the focus back before the card opens, or after,
          // and only once the system grants it.
          t.click (t.ed().getPanel());
          for (int opening = 0; opening < 3; ++opening)
          {
              SCOPED_TRACE (opening);
              if (opening > 0)
                  t.hostTakesFocus();
              t.peer().grantsFocus = opening < 2;
              t.ed().showAbout();
              ASSERT_NE (t.ed().getOverlay(), nullptr);
              t.peer().grantsFocus = true;
              if (opening > 0)
                  t.hostGivesFocusBack();
              t.key (juce::KeyPress::escapeKey);
              EXPECT_EQ (t.ed().getOverlay(), nullptr) << "Escape closes the About card";
          }
      } },
    { "SaveAsNameTypedThroughHostChurn", [] (KeyboardFocus& t)
      {
          openSaveAs (t);
          juce::Component::SafePointer<velk::PresetMetaPlate> c (t.card());
          ASSERT_NE (c, nullptr);
          t.clickThroughHostChurn (c->getNameBox());
          t.ctrl ('A');
          t.type ("Warm Keysx");
          t.key (juce::KeyPress::backspaceKey);
          EXPECT_EQ (c->getNameBox().getText(), "Warm Keys") << "typing and Backspace reach the name field";
          t.key (juce::KeyPress::returnKey);
          EXPECT_TRUE (velk::presets::userPresetFile ("Warm Keys").existsAsFile()) << "Return saves under the typed name";
      } },
    { "SaveAsTagAndDescriptionTypedThroughHostChurn", [] (KeyboardFocus& t)
      {
          openSaveAs (t);
          juce::Component::SafePointer<velk::PresetMetaPlate> c (t.card());
          ASSERT_NE (c, nullptr);
          const auto tagRow = c->tagRowArea().getCentre().roundToInt();
          t.clickThroughHostChurn (*c, tagRow);
          ASSERT_TRUE (c->isTagEntryActive()) << "a click on the tag row opens the tag entry";
          t.type ("punchy");
          t.key (juce::KeyPress::returnKey);
          ASSERT_NE (c, nullptr) << "Return in the tag entry keeps the card open";
          EXPECT_TRUE (c->getChips().contains ("punchy")) << "the typed tag becomes a chip";

          t.clickThroughHostChurn (c->getDescriptionBox());
          t.type ("Bright top");
          EXPECT_EQ (c->getDescriptionBox().getText(), "Bright top");
          t.key (juce::KeyPress::escapeKey);
          EXPECT_TRUE (c == nullptr || c->isClosed()) << "Escape closes the card";
      } },
    { "TagEntryClickedBeforeTheWindowHasFocusBack", [] (KeyboardFocus& t)
      {
          openSaveAs (t);
          juce::Component::SafePointer<velk::PresetMetaPlate> c (t.card());
          ASSERT_NE (c, nullptr);

          // The click lands while the system has not yet handed the window the focus:
          // the entry opens but cannot take the focus until the window gets it back.
          t.hostTakesFocus();
          t.peer().grantsFocus = false;
          t.click (*c, c->tagRowArea().getCentre().roundToInt());
          ASSERT_TRUE (c->isTagEntryActive());
          t.peer().grantsFocus = true;
          t.hostGivesFocusBack();

          t.type ("punchy");
          t.key (juce::KeyPress::returnKey);
          ASSERT_NE (c, nullptr);
          EXPECT_TRUE (c->getChips().contains ("punchy")) << "the typed tag becomes a chip";
          EXPECT_NE (c->getNameBox().getText(), "punchy");
      } },
    { "KeysArrivingWhileNobodyHoldsTheFocus", [] (KeyboardFocus& t)
      {
          // Keys the system delivered to the window but that JUCE handles after the
          // window's focus loss and before its gain.
          openSaveAs (t);
          juce::Component::SafePointer<velk::PresetMetaPlate> c (t.card());
          ASSERT_NE (c, nullptr);
          t.click (c->getNameBox());
          t.ctrl ('A');
          t.pumpFor (1100);
          t.hostTakesFocus();
          ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
          t.type ("Warm");
          t.hostGivesFocusBack();
          t.type (" Keys");
          EXPECT_EQ (c->getNameBox().getText(), "Warm Keys");
          t.key (juce::KeyPress::escapeKey);

          t.turn ("a800", 2.0f);
          t.click (t.ed().getPanel());
          t.hostTakesFocus();
          t.ctrl ('Z');
          EXPECT_NEAR (t.plain ("a800"), 0.0f, 0.01f) << "Ctrl+Z undoes";
      } },
    { "FocusTakenAwayRightAfterAClickComesBack", [] (KeyboardFocus& t)
      {
          // A window manager that focuses the host's window on a click inside the
          // plug-in: the window loses the focus just after the click and gets no focus
          // back from the host.
          openSaveAs (t);
          juce::Component::SafePointer<velk::PresetMetaPlate> c (t.card());
          ASSERT_NE (c, nullptr);
          t.click (c->getDescriptionBox());
          t.hostTakesFocus();
          t.pumpFor (50);
          ASSERT_TRUE (t.peer().focused) << "the window asked for the focus back";
          t.type ("Bright top");
          EXPECT_EQ (c->getDescriptionBox().getText(), "Bright top");

          // Later losses are the user's doing: the focus stays with the host.
          t.pumpFor (1100);
          t.hostTakesFocus();
          t.pumpFor (50);
          EXPECT_FALSE (t.peer().focused) << "no focus taken back long after a click";
      } },
    { "KeysComingWithTheFocusBeforeAnyMessage", [] (KeyboardFocus& t)
      {
          // The window's focus-in and the keys typed after it arrive together and are
          // handled before any message runs. A top-bar key held the focus when the
          // host took it; the click on SAVE AS has focused the card's name since.
          t.click (t.ed().getTopBar().getSlotAKey());
          t.hostTakesFocus();
          t.click (t.ed().getTopBar().getSaveAsKey());
          juce::Component::SafePointer<velk::PresetMetaPlate> c (t.card());
          ASSERT_NE (c, nullptr);
          t.peer().focused = true;
          t.peer().handleFocusGain();
          for (auto ch : juce::String ("Quick 0 1"))
              t.peer().handleKeyPress (juce::KeyPress ((int) ch, {}, ch));
          EXPECT_EQ (c->getNameBox().getText(), juce::String ("Quick 0 1")) << "every key reaches the name field";
      } },
    { "BrowserSearchTypedThroughHostChurn", [] (KeyboardFocus& t)
      {
          t.click (t.ed().getPanel());
          t.ed().showPresetBrowser (true);
          auto* browser = t.ed().getPresetBrowser();
          ASSERT_NE (browser, nullptr);
          t.clickThroughHostChurn (browser->getSearchBox());
          t.type ("bass");
          EXPECT_EQ (browser->getSearchBox().getText(), "bass") << "typing reaches the search field";
      } },
};

using ClosingWithFocus = FocusRig;

// A host deletes the editor while a key of the top bar, the panel or a text field
// holds the keyboard focus: removing that child hands the focus to the editor on
// its way out, which must touch nothing it has already destroyed.
TEST_F (ClosingWithFocus, TheEditorGoesWhileAChildHoldsTheFocus)
{
    const std::vector<std::function<juce::Component* (KalvexEditor&)>> holders {
        [] (KalvexEditor& e) -> juce::Component*
        {
            for (auto* child : e.getTopBar().getChildren())
                if (child->getWantsKeyboardFocus() && child->isEnabled())
                    return child;
            return nullptr;
        },
        [] (KalvexEditor& e) -> juce::Component* { return &e.getPanel(); },
        [] (KalvexEditor& e) -> juce::Component*
        {
            e.showPresetBrowser (true);
            return e.getPresetBrowser() != nullptr ? &e.getPresetBrowser()->getSearchBox() : nullptr;
        },
    };

    for (size_t i = 0; i < holders.size(); ++i)
    {
        SCOPED_TRACE ("holder " + std::to_string (i));

        if (editor == nullptr)
        {
            editor = dynamic_cast<KalvexEditor*> (processor.createEditor());
            ASSERT_NE (editor, nullptr);
            window.addAndMakeVisible (*editor);
            editor->setTopLeftPosition (0, 0);
            pump (60);
        }

        auto* holder = holders[i] (*editor);
        ASSERT_NE (holder, nullptr);
        holder->setWantsKeyboardFocus (true);
        holder->grabKeyboardFocus();
        pump (30);
        ASSERT_TRUE (holder->hasKeyboardFocus (true));

        // Deleted while still inside the host's window, as a host closes its view.
        close();
        pump (30);
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
    }
}

using TextDialogs = FocusRig;

TEST_F (TextDialogs, RenameTakesTypingAndReturnAtOnce)
{
    ASSERT_EQ (processor.getPlatform().saveUserPreset ("Old name", {}, false), velk::presets::saved);
    editor->showPresetBrowser (true);
    auto* browser = editor->getPresetBrowser();
    ASSERT_NE (browser, nullptr);

    const velk::PresetBrowser::Item* oldItem = nullptr;
    const auto items = browser->visibleItems();
    for (const auto* item : items)
        if (item->isUser && item->name == "Old name")
            oldItem = item;
    ASSERT_NE (oldItem, nullptr);

    browser->rename (*oldItem);
    pump (100);

    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (dialog, nullptr) << "the rename dialog is showing";
    auto* field = dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);

    // The dialog is a window of its own: the system hands it the focus when it shows
    // it (a window manager may take a moment).
    for (int i = 0; i < 20 && ! field->hasKeyboardFocus (false); ++i)
        pump (50);

    auto* dialogPeer = dialog->getPeer();
    ASSERT_NE (dialogPeer, nullptr);
    if (dialogPeer->isFocused())
    {
        EXPECT_TRUE (field->hasKeyboardFocus (false)) << "the name field has the focus";

        // The dialog has the system's focus, which the plug-in's window lost.
        peer().focused = false;

        for (auto ch : juce::String ("New name"))
            dialogPeer->handleKeyPress (juce::KeyPress ((int) ch, {}, ch));
        dialogPeer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        pump (100);
        EXPECT_TRUE (velk::presets::userPresetFile ("New name").existsAsFile()) << "typing and Return rename";
        EXPECT_FALSE (velk::presets::userPresetFile ("Old name").existsAsFile());

        EXPECT_TRUE (peer().focused) << "the plug-in's window asks for the focus back when the dialog closes";
        peer().handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        pump (60);
        EXPECT_EQ (editor->getPresetBrowser(), nullptr) << "Escape closes the list again";
    }
    else
    {
        std::cout << "the system did not give the dialog's window the focus: only the field's request is checked" << std::endl;
        EXPECT_EQ (field->getExplicitFocusOrder(), 1) << "the field is what the dialog focuses first";
    }
}

using Tooltips = FocusRig;

TEST_F (Tooltips, ShowOnTheFirstHoverWithoutAClick)
{
    // The window has never had the input focus: nothing has been clicked yet.
    hostTakesFocus();

    auto* lamp = editor->getPanel().findControl ("eqIn");
    ASSERT_NE (lamp, nullptr);
    const auto tip = lamp->getTooltip();
    ASSERT_TRUE (tip.isNotEmpty());

    auto* tooltips = editor->getTooltipWindow();
    ASSERT_NE (tooltips, nullptr);

    const auto at = lamp->getLocalBounds().getCentre();
    hover (*lamp, at);
    pump (200);
    hover (*lamp, at + juce::Point<int> (1, 0));

    for (int i = 0; i < 40 && ! tooltips->isVisible(); ++i)
        pump (50);

    ASSERT_TRUE (tooltips->isVisible()) << "the lamp's tip shows after the delay";

    const auto expected = tooltips->getLookAndFeel().getTooltipBounds (tip, {}, editor->getLocalBounds());
    EXPECT_EQ (tooltips->getBounds().getWidth(), expected.getWidth()) << "the lamp's own tip";
    EXPECT_EQ (tooltips->getBounds().getHeight(), expected.getHeight()) << "the lamp's own tip";
}

INSTANTIATE_TEST_SUITE_P (Table, KeyboardFocus, ::testing::ValuesIn (focusCases),
                          [] (const ::testing::TestParamInfo<FocusCase>& row) { return std::string (row.param.name); });
} // namespace
} // namespace kalvex::test
