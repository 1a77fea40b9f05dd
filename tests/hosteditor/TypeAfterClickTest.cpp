// Keys typed the instant after a click reach the text field the click opened or
// focused. The built plug-in's editor in a host window handled by a window manager
// (openbox when none runs), driven through the X server's XTEST extension as a
// user's mouse and keyboard drive it:
//
// - at once: the click, then the keys, sent before the plug-in has handled any of it
//   (the window manager lets the click through first, as for a user's hand);
// - with the window's focus taken away before the click and handed back between the
//   click and the first key, as a window manager or a host does when it focuses its
//   own window on a click (Ardour's does): the plug-in has handled the focus loss,
//   then handles the click, the focus coming back and the keys all in one go.
//
// The rename dialog is a window of its own, opened from a menu item (whose action
// JUCE runs from a posted message): its keys come once the click has acted, before
// or after the window manager has focused the dialog, or, with the focus taken away
// after the click and handed back to the editor's window, at the editor's window.
//
// Each field is read back the way the user would see its result: the preset file
// written, the value the host is told of, the text copied from the field.

#include "DesktopInput.h"
#include "DirectVst3Host.h"

#include "core/KalvexProcessor.h"
#include "core/presets/Presets.h"
#include "ui/editor/KalvexEditor.h"
#include "ui/look/LookAndFeels.h"
#include "ui/presets/PresetBrowser.h"
#include "ui/presets/PresetMetaPlate.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>
#include <optional>

using namespace kalvex::test;

namespace
{
/** Where things are in a view at 100 %, measured on an editor of our own with the
    card and the preset list opened on it. */
struct ViewPoints
{
    juce::Point<int> neutral, saveAs, presetName, slotA, knob;
    juce::Point<int> cardTagRow, cardDescription;
    juce::Point<int> search, factoryToggle, firstRow;
    juce::String knobParameterName;

    static ViewPoints measure()
    {
        ViewPoints p;
        KalvexProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> base (processor.createEditorIfNeeded());
        auto* editor = dynamic_cast<KalvexEditor*> (base.get());

        if (editor == nullptr)
            return p;

        const auto centre = [editor] (juce::Component& c, std::optional<juce::Rectangle<float>> area = {})
        {
            return editor->getLocalPoint (&c, area.value_or (c.getLocalBounds().toFloat()).getCentre()).roundToInt();
        };

        auto& bar = editor->getTopBar();
        p.neutral = editor->getLocalPoint (&bar, juce::Point<int> (690, 20));
        p.saveAs = centre (bar.getSaveAsKey());
        p.slotA = centre (bar.getSlotAKey());
        p.presetName = centre (bar, velk::TopBar::nameBounds());

        auto& panel = editor->getPanel();
        if (auto* control = panel.findControl ("a800"))
            p.knob = centre (*control);
        if (auto* parameter = processor.getParameterTree().getParameter ("a800"))
            p.knobParameterName = parameter->getName (128);

        editor->showSaveAs();
        for (auto* child : editor->getView().getChildren())
        {
            if (auto* card = dynamic_cast<velk::PresetMetaPlate*> (child))
            {
                p.cardDescription = centre (card->getDescriptionBox());
                p.cardTagRow = centre (*card, card->tagRowLayout().rects.back());
                card->close();
            }
        }

        editor->showPresetBrowser (true);
        if (auto* browser = editor->getPresetBrowser())
        {
            p.search = centre (browser->getSearchBox());
            p.firstRow = centre (*browser, browser->rowBounds (0).toFloat().withWidth (200.0f));

            for (auto* child : browser->getChildren())
                if (child->getName() == "FACTORY")
                    p.factoryToggle = centre (*child);
        }

        processor.editorBeingDeleted (editor);
        return p;
    }
};

const ViewPoints& points()
{
    static const ViewPoints measured = ViewPoints::measure();
    return measured;
}

enum class Timing
{
    atOnce,
    focusAwayDuringClick
};

class TypeAfterClick;

/** One field: what opens the way to it, the click that opens or focuses it (with a
    modifier key held, or 0), what is typed, and what the user gets from it. A click
    on a menu item acts only once the plug-in's messages run (JUCE posts a menu's
    result): when it opens a window, the keys come once that window exists, before or
    after the window manager has shown and focused it; and the focus goes away after
    the click, not before (a menu closes when its application loses the focus, and no
    window manager focuses anything on a click into a menu). */
struct FieldCase
{
    const char* name;
    std::function<void (TypeAfterClick&)> prepare;
    std::function<juce::Point<int> (TypeAfterClick&)> clickAt;
    unsigned long modifier;
    /** The title of the window the click opens through the plug-in's messages, or null. */
    const char* opensWindow;
    juce::String typed;
    std::vector<unsigned long> thenKeys;
    /** What the user should get: what was typed, or the presets it names. */
    juce::String expected;
    /** What reached the field (given what was typed), as the user sees it. */
    std::function<juce::String (TypeAfterClick&, const juce::String& typed)> result;
};

void PrintTo (const FieldCase& field, std::ostream* os)
{
    *os << field.name;
}

void PrintTo (Timing timing, std::ostream* os)
{
    *os << (timing == Timing::atOnce ? "at once" : "focus away during the click");
}

std::string fieldName (const ::testing::TestParamInfo<std::tuple<FieldCase, Timing>>& info)
{
    return std::string (std::get<0> (info.param).name)
           + (std::get<1> (info.param) == Timing::atOnce ? "_AtOnce" : "_FocusAwayDuringClick");
}

class TypeAfterClick : public ::testing::TestWithParam<std::tuple<FieldCase, Timing>>
{
public:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";

        windowManager = std::make_unique<WindowManager>();
        if (! windowManager->isRunning())
            GTEST_SKIP() << windowManager->whyNot();

        if (! input.isValid())
            GTEST_SKIP() << "the display has no XTEST extension";

        ASSERT_NE (points().saveAs, juce::Point<int>());

        // A plain window, as a host's plug-in window is: the window manager places it,
        // focuses it, and catches clicks into it to focus it.
        host = std::make_unique<EditorInHost> (0);
        ASSERT_TRUE (host->isReady());
        view = input.viewWindow (host->frame);
        ASSERT_NE (view, 0u);

        // The user's first click into the editor (on the top bar, away from its keys)
        // puts the keyboard focus into it.
        click (points().neutral);
        run (300);
        ASSERT_EQ (input.focusedWindow(), view) << "the plug-in's window took the focus on a click";
    }

    void TearDown() override
    {
        if (host != nullptr)
            run (100);

        host.reset();
    }

    /** Runs the host's loop: the plug-in's events and messages, and the test's. */
    void run (int milliseconds) { host->loop.run (milliseconds); }

    /** Lets the plug-in handle what the X server has sent it and nothing else (no
        message, no timer: they come through its other descriptors), or only its
        messages. */
    void handleOnly (bool windowEvents)
    {
        input.sync();
        auto& loop = host->loop;

        for (auto fd : loop.registeredFds())
            if (isXConnection (fd) != windowEvents)
                loop.muted.insert (fd);

        loop.run (30);
        loop.muted.clear();
    }

    /** The host's window takes the focus, and the plug-in hears of it. A popup menu
        open then closes (JUCE closes menus when the application loses the focus). */
    void takeFocusAway()
    {
        input.focus ((unsigned long) (juce::pointer_sized_uint) host->frame.window.getWindowHandle());
        handleOnly (true);
        ASSERT_NE (input.focusedWindow(), view);
    }

    juce::Point<int> onScreen (juce::Point<int> inView) const { return input.onScreen (view, inView); }

    /** A plain left click, handled with everything it sets off. */
    void click (juce::Point<int> inView, int button = 1)
    {
        input.moveTo (onScreen (inView));
        input.press (button);
        input.release (button);
        input.waitUntilPointerIsFree (1000);
        run (400);
    }

    /** The file of the user preset of that name, read; empty when there is none. */
    static std::optional<velk::presets::Preset> preset (const juce::String& name)
    {
        return velk::presets::readPresetFile (velk::presets::userPresetFile (name));
    }

    /** The names of the user preset files, joined by commas. */
    static juce::String userPresetNames()
    {
        juce::StringArray names;

        for (const auto& file : velk::presets::listUserPresetFiles())
            names.add (file.getFileNameWithoutExtension());

        return names.joinIntoString (",");
    }

    /** The host's record of edits of the parameter of that name, last first. */
    juce::String lastEditOf (const juce::String& parameterName) const
    {
        auto* controller = host->instance.getController();

        for (Steinberg::int32 i = 0; controller != nullptr && i < controller->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info {};

            if (controller->getParameterInfo (i, info) != Steinberg::kResultOk
                || juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title)) != parameterName)
                continue;

            const auto prefix = "edit " + juce::String (info.id) + " ";

            for (int j = host->handler.calls.size(); --j >= 0;)
                if (host->handler.calls[j].startsWith (prefix))
                    return host->handler.calls[j].fromFirstOccurrenceOf (prefix, false, false);
        }

        return {};
    }

    /** Where "Rename..." sits in the open row menu of a user preset, in the view's
        pixels: the menu's rows in order (its header, Load, the favourites row, a
        separator, "Edit category / tags...", "Rename...") measured with the menu's
        look. Null when no menu is open or it is not that menu. */
    juce::Point<int> menuItemRename() const
    {
        velk::MenuLook look;
        const juce::PopupMenu::Options options;
        int width = 0, row = 0, separator = 0;
        look.getIdealPopupMenuItemSizeWithOptions ("Load", false, -1, width, row, options);
        look.getIdealPopupMenuItemSizeWithOptions ({}, true, -1, width, separator, options);
        const auto border = look.getPopupMenuBorderSizeWithOptions (options);
        const auto header = row + row / 2; // JUCE's section header: a row and a half

        const auto menu = input.topmostPopup (header + 4 * row);
        const auto rowsAbove = border + header + 3 * row + separator;
        const auto rowsBelowWithoutFolder = 2 * row + border; // "Rename...", "Delete..."

        if (menu.isEmpty() || (menu.getHeight() != rowsAbove + rowsBelowWithoutFolder
                               && menu.getHeight() != rowsAbove + rowsBelowWithoutFolder + row))
            return {};

        const auto inView = input.onScreen (view, {});
        return { menu.getCentreX() - inView.x, menu.getY() + rowsAbove + row / 2 - inView.y };
    }

    juce::Point<int> renameItem;

    /** The text of the focused field, copied to the clipboard (all of it selected). */
    juce::String copiedText()
    {
        input.key (XK_Control_L, true);
        input.tap (XK_a);
        input.tap (XK_c);
        input.key (XK_Control_L, false);
        run (200);
        return input.clipboardText ([this] { run (10); }, 2000);
    }

    std::unique_ptr<WindowManager> windowManager;
    DesktopInput input;
    std::unique_ptr<EditorInHost> host;
    unsigned long view = 0;
};

/** The normalised value the host is told of for a typed value of the knob. */
juce::String expectedKnobEdit (const juce::String& typed)
{
    KalvexProcessor processor;
    auto* parameter = processor.getParameterTree().getParameter ("a800");
    return parameter != nullptr ? juce::String (parameter->getValueForText (typed), 4) : juce::String();
}

const FieldCase fieldCases[] = {
    // A previous preset saved through the card: its closing left the focus in the top bar.
    { "SaveAsName",
      [] (TypeAfterClick& t)
      {
          t.click (points().saveAs);
          t.input.type ("Before");
          t.input.tap (XK_Return);
          t.run (400);
          ASSERT_TRUE (TypeAfterClick::preset ("Before").has_value()) << "the first save through the card";
      },
      [] (TypeAfterClick&) { return points().saveAs; }, 0, nullptr, "Typed Name 7", { XK_Return }, "Before,Typed Name 7",
      [] (TypeAfterClick&, const juce::String&) { return TypeAfterClick::userPresetNames(); } },

    // The card open, its name field focused: a click into the tag row opens the tag entry.
    { "Tag",
      [] (TypeAfterClick& t) { t.click (points().saveAs); },
      [] (TypeAfterClick&) { return points().cardTagRow; }, 0, nullptr, "fasttag", { XK_Return, XK_Return }, "fasttag",
      [] (TypeAfterClick&, const juce::String&)
      {
          const auto saved = TypeAfterClick::preset ("My preset");
          return saved.has_value() ? saved->meta.tags.joinIntoString (",") : "no preset saved: " + TypeAfterClick::userPresetNames();
      } },

    { "Description",
      [] (TypeAfterClick& t) { t.click (points().saveAs); },
      [] (TypeAfterClick&) { return points().cardDescription; }, 0, nullptr, "Typed at once", { XK_Return }, "Typed at once",
      [] (TypeAfterClick&, const juce::String&)
      {
          const auto saved = TypeAfterClick::preset ("My preset");
          return saved.has_value() ? saved->meta.description : "no preset saved: " + TypeAfterClick::userPresetNames();
      } },

    // A top-bar key clicked last (the active slot's, which changes nothing); then a
    // Ctrl-click on a knob opens its value editor.
    { "ValueEditor",
      [] (TypeAfterClick& t) { t.click (points().slotA); },
      [] (TypeAfterClick&) { return points().knob; }, XK_Control_L, nullptr, "-2.5", { XK_Return }, "-2.5",
      [] (TypeAfterClick& t, const juce::String& typed)
      {
          const auto edit = t.lastEditOf (points().knobParameterName);
          return edit == expectedKnobEdit (typed) ? typed : "the host was told of " + (edit.isEmpty() ? "no edit" : edit);
      } },

    // The preset list open (it has the focus): a click into its search field.
    { "Search",
      [] (TypeAfterClick& t) { t.click (points().presetName); },
      [] (TypeAfterClick&) { return points().search; }, 0, nullptr, "vocal air", {}, "vocal air",
      [] (TypeAfterClick& t, const juce::String&) { return t.copiedText(); } },

    // The preset list showing the one user preset (the factory ones hidden), its row
    // menu open: a click on "Rename..." opens the rename dialog, a window of its own.
    { "Rename",
      [] (TypeAfterClick& t)
      {
          velk::presets::Preset preset;
          preset.name = "Old Name";
          ASSERT_TRUE (velk::presets::presetsFolder().createDirectory());
          ASSERT_TRUE (velk::presets::writePresetFile (velk::presets::userPresetFile (preset.name), preset));

          t.click (points().presetName);
          t.click (points().factoryToggle);
          t.click (points().firstRow, 3);
          t.renameItem = t.menuItemRename();
          ASSERT_NE (t.renameItem, juce::Point<int>()) << "the row menu did not open";
      },
      [] (TypeAfterClick& t) { return t.renameItem; }, 0, "Rename preset", "New Name", { XK_Return }, "New Name",
      [] (TypeAfterClick&, const juce::String&) { return TypeAfterClick::userPresetNames(); } },
};

TEST_P (TypeAfterClick, EveryKeyReachesTheField)
{
    const auto& field = std::get<0> (GetParam());
    const auto timing = std::get<1> (GetParam());

    field.prepare (*this);
    if (HasFatalFailure())
        return;

    const auto focusAway = timing == Timing::focusAwayDuringClick;

    if (focusAway && field.opensWindow == nullptr)
        takeFocusAway();

    input.moveTo (onScreen (field.clickAt (*this)));

    if (field.modifier != 0)
        input.key (field.modifier, true);

    input.press (1);
    input.release (1);

    if (field.modifier != 0)
        input.key (field.modifier, false);

    // A window manager that catches the click to focus its window lets it through
    // before the keys come, as it does for a user's hand.
    input.waitUntilPointerIsFree (1000);

    if (field.opensWindow != nullptr)
    {
        handleOnly (true);

        for (int waited = 0; waited < 2000 && ! input.hasWindowTitled (field.opensWindow); waited += 30)
            handleOnly (false);

        ASSERT_TRUE (input.hasWindowTitled (field.opensWindow)) << "the click opened no window " << field.opensWindow;

        if (focusAway)
            takeFocusAway();
    }

    if (focusAway)
        input.focus (view);

    input.type (field.typed);

    for (auto k : field.thenKeys)
        input.tap (k);

    input.sync();
    run (600);

    EXPECT_EQ (field.result (*this, field.typed), field.expected);
}

INSTANTIATE_TEST_SUITE_P (Fields, TypeAfterClick,
                          ::testing::Combine (::testing::ValuesIn (fieldCases),
                                              ::testing::Values (Timing::atOnce, Timing::focusAwayDuringClick)),
                          fieldName);
} // namespace
