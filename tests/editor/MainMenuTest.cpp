// The main menu as data: built for several states, read as tables of rows, and its
// rows run to see what they change in the platform, the settings and the parameters.

#include "MenuRig.h"

#include "core/factory/FactoryPresets.h"
#include "core/presets/Presets.h"
#include "core/settings/Settings.h"
#include "online/Diagnostics.h"
#include "online/JobRunner.h"
#include "online/UpdateChecker.h"
#include "ui/editor/AboutCard.h"
#include "ui/editor/Launcher.h"
#include "ui/editor/Manual.h"
#include "ui/look/HelpTexts.h"
#include "ui/presets/PresetBrowser.h"
#include "support/HostedPlugin.h"
#include "support/ServedUpdates.h"

namespace kalvex::test
{
namespace
{
using Rows = std::vector<std::string>;
/** The editor over a process-wide update checker that answers what the test serves
    (nothing unless told). */
class MainMenu : protected ServedUpdates, public MenuEditorRig
{
protected:
    // A derived destructor body runs before the base destructors, so every job is stopped while
    // the served answers and the editor, both bases, still exist.
    ~MainMenu() override { velk::online::stopAllJobs(); }
};

// The three bytes are the UTF-8 form of the single ellipsis character. They need fromUTF8, because
// a plain char literal given to juce::String is expected to be ASCII.
const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

TEST_F (MainMenu, RowsTextsTicksAndTipsAtTheDefaults)
{
    const auto menu = editor->buildMainMenu();

    // In this notation brackets hold the text at the right of a row, ">" marks a sub menu, "--" a
    // separator and "==" a section title. Elsewhere " *" marks a ticked row and "(off)" a disabled
    // one. The lists are compared whole, so a moved, added or missing row fails too.
    EXPECT_EQ (rowsOf (menu), (Rows {
        "Init preset",
        "Load preset file",
        "Save preset file",
        "Open presets folder",
        "Show hidden presets [OFF]",
        "Keep preset list open [OFF]",
        "--",
        "UI size [100 %] >",
        "Tooltips [ON]",
        "--",
        "== SOUND",
        "Oversampling [2x] >",
        "Preamp [Clean] >",
        "Channel [Stereo] >",
        "Range [8 dB] >",
        "Drive [0.0 dB] >",
        "Mix [100 %] >",
        "Tolerance [0 %] >",
        "Auto gain [OFF]",
        "Step [OFF]",
        "Delta [OFF]",
        "--",
        "MIDI learn >",
        "--",
        "Check for updates [ON]",
        "Check now",
        "--",
        "User manual",
        "Copy system info",
        "Open log folder",
        "About KALVEX EQ [v1.1.3]",
    }));

    // Help lines: the title before " · ", or the control's own help text.
    const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    // The tips of the sound rows are looked up with helpText, so their wording can change without
    // touching this table. The other tips are spelled out and must be changed here together with
    // the menu.
    struct Tip { const char* row; juce::String tip; };
    const Tip tips[] {
        { "Init preset", "INIT" + dot + "every musical control back to its default (the session settings stay)" },
        { "Load preset file", "LOAD FILE" + dot + "opens a .kalvex preset file from anywhere" },
        { "Save preset file", "SAVE FILE" + dot + "saves the current settings as a .kalvex file to share" },
        { "Open presets folder", "PRESETS FOLDER" + dot + "opens the folder with your user presets" },
        { "Show hidden presets", "HIDDEN PRESETS" + dot + "show the factory presets you hid (right-click a preset > Hide)" },
        { "UI size", "UI SIZE" + dot + "window size from 75 to 200 % (100 % by default); the corner grip resizes freely" },
        { "Tooltips", "TOOLTIPS" + dot + "show or hide these help balloons" },
        { "Oversampling", vindral::ui::helpText ("os") },
        { "Preamp", vindral::ui::helpText ("preamp") },
        { "Channel", vindral::ui::helpText ("stereo") },
        { "Range", vindral::ui::helpText ("range") },
        { "Drive", vindral::ui::helpText ("drive") },
        { "Mix", vindral::ui::helpText ("mix") },
        { "Tolerance", vindral::ui::helpText ("tolerance") },
        { "Auto gain", vindral::ui::helpText ("autoGain") },
        { "Step", vindral::ui::helpText ("step") },
        { "Delta", vindral::ui::helpText ("delta") },
        { "MIDI learn", "MIDI" + dot + "learn a controller for a control, forget one, or clear them all (right-click a control too)" },
        { "Check for updates", "UPDATES" + dot + "once a day at most, when the plug-in opens; a plain request, no personal data" },
        { "Check now", "CHECK NOW" + dot + "look for a newer version right away" },
        { "User manual", "MANUAL" + dot + "opens the PDF user manual" },
        { "Copy system info", "SYSTEM INFO" + dot + "copies version, format, host, OS, sample rate, buffer and latency for support (no personal data)" },
        { "Open log folder", "LOG FOLDER" + dot + "kalvex.log: what the plug-in did (load, sample rate, errors); attach it to a support e-mail" },
    };

    for (const auto& t : tips)
    {
        // A tip that ends at the dot has a title and no text. Equality alone would accept that if
        // the row showed the same bare title, so it is ruled out first.
        EXPECT_FALSE (t.tip.endsWith (dot)) << t.row << ": a help text exists";
        EXPECT_EQ (tipOf (rowNamed (menu, t.row)), t.tip) << t.row;
    }

    // For these two rows only the start of the tip is fixed; the rest of the wording is free.
    EXPECT_TRUE (tipOf (rowNamed (menu, "Keep preset list open")).startsWith ("KEEP OPEN" + dot + "on: "));
    EXPECT_TRUE (tipOf (rowNamed (menu, "About KALVEX EQ")).startsWith ("ABOUT" + dot));

    // MIDI learn with no mappings and no learn pending.
    const auto midi = subMenuOf (menu, "MIDI learn");
    // The placeholder row is disabled and carries the hint at its right. With no learn pending
    // there is no "Cancel learn" row, and with nothing to clear "Clear all" is disabled.
    EXPECT_EQ (rowsOf (midi), (Rows { "Learn >", "--", "No mappings yet [Right-click a control] (off)", "--", "Clear all (off)" }));
}

// The update row is an extra first row: the usual first row, "Init preset", moves to the second
// place and comes back to the front once a later check ends without an update.
TEST_F (MainMenu, AnAvailableUpdateComesFirst)
{
    finishCheck (2, "1.2.0");

    const auto menu = editor->buildMainMenu();
    const auto rows = rowsOf (menu);
    // Stops the test here on an empty list, because front() on an empty vector is undefined.
    ASSERT_FALSE (rows.empty());
    EXPECT_EQ (juce::String (rows.front()), "Update available: 1.2.0" + ellipsis);
    EXPECT_EQ (rows[1], "Init preset");
    EXPECT_TRUE (tipOf (rowNamed (menu, "Update available: 1.2.0" + ellipsis)).startsWith ("UPDATE"));

    finishCheck (1);
    EXPECT_EQ (rowsOf (editor->buildMainMenu()).front(), "Init preset") << "rebuilt at every opening";
}

TEST_F (MainMenu, UpdateManualAndAboutRows)
{
    serve (signedAnswerFor ("1.2.0"));
    checker().check (true);
    // The answer is emptied once the check has been made, so the row and the alert below have to
    // show 1.2.0 from that earlier check.
    serve (juce::String());

    choose (editor->buildMainMenu(), "Update available: 1.2.0" + ellipsis);
    // Asserted rather than expected, since the lines below dereference the top alert.
    ASSERT_EQ (modalCount(), 1);
    EXPECT_TRUE (alertText().startsWith ("Update available. ")) << alertText();
    EXPECT_TRUE (alertText().contains ("1.2.0"));
    // Compares addresses: the alert has to use the very look object of the editor's menus, not an
    // equal one.
    EXPECT_EQ (&topAlert()->getLookAndFeel(), &editor->getMenuLook());
    answer (juce::KeyPress::escapeKey);
    EXPECT_EQ (modalCount(), 0);

    juce::StringArray launched;
    {
        // The braces keep the recording launcher in place for this one choice only. The list it
        // fills by reference is declared outside, so it can still be read afterwards.
        velk::ScopedLauncher recording ([&launched] (const juce::String& target) { launched.add (target); return true; });
        choose (editor->buildMainMenu(), "User manual");
    }
    // The whole list is compared, so a second launch would fail as well as a wrong target.
    EXPECT_EQ (launched, juce::StringArray (vindral::ui::manualPageUrl())) << "no PDF here: the online manual";

    choose (editor->buildMainMenu(), "About KALVEX EQ");
    ASSERT_NE (editor->getOverlay(), nullptr);
    EXPECT_NE (dynamic_cast<velk::AboutCard*> (editor->getOverlay()->getContent()), nullptr);
}

// The text at the right of "UI size" gives the current scale in percent, while the tick needs an
// exact step. A scale of 1.3 reads "130 %", which is none of 75, 100, 125, 150 or 200, so no row
// is ticked.
TEST_F (MainMenu, UiSizeListFollowsTheScale)
{
    struct Case { float scale; const char* right; std::vector<std::string> sizes; };
    const Case cases[] {
        { 0.75f, "75 %",  { "75 % *", "100 %", "125 %", "150 %", "200 %" } },
        { 1.0f,  "100 %", { "75 %", "100 % *", "125 %", "150 %", "200 %" } },
        { 1.25f, "125 %", { "75 %", "100 %", "125 % *", "150 %", "200 %" } },
        { 1.5f,  "150 %", { "75 %", "100 %", "125 %", "150 % *", "200 %" } },
        { 2.0f,  "200 %", { "75 %", "100 %", "125 %", "150 %", "200 % *" } },
        { 1.3f,  "130 %", { "75 %", "100 %", "125 %", "150 %", "200 %" } }, // a corner drag: no step ticked
    };

    for (const auto& c : cases)
    {
        editor->setUiScale (c.scale, false);
        // Built again for each case, because a menu holds the texts and ticks of the moment it was
        // built.
        const auto menu = editor->buildMainMenu();
        EXPECT_EQ (rowNamed (menu, "UI size").shortcutKeyDescription, c.right) << c.scale;
        EXPECT_EQ (rowsOf (subMenuOf (menu, "UI size")), c.sizes) << c.scale;
    }
}

TEST_F (MainMenu, ChoosingASizeAppliesItWithoutTheFitAndStoresIt)
{
    // Both choices below are made from this one list, so its rows must still work after the first
    // of them has changed the scale.
    const auto sizes = subMenuOf (editor->buildMainMenu(), "UI size");

    choose (sizes, "200 %");
    EXPECT_FLOAT_EQ (editor->getUiScale(), 2.0f);
    // The editor is 1000 wide at 100 %, so a scale of 2.0 gives 2000.
    EXPECT_EQ (editor->getWidth(), 2000);
    // The scale of the open editor and the size kept by the platform are two values, and a choice
    // has to change both.
    EXPECT_FLOAT_EQ (platform().uiSize(), 2.0f) << "stored even where it does not fit the display";

    choose (sizes, "75 %");
    EXPECT_FLOAT_EQ (editor->getUiScale(), 0.75f);
    EXPECT_FLOAT_EQ (platform().uiSize(), 0.75f);
}

TEST_F (MainMenu, SoundSubMenus)
{
    // Drive is put between two steps on purpose: 3.0 lies between 0.0 and +6.0, so its row reads
    // "+3.0 dB" and its list has no tick. Mix and tolerance land on a step and are ticked.
    turn ("drive", 3.0f);
    turn ("mix", 80.0f);
    turn ("tolerance", 50.0f);
    // The plain value of this choice parameter is a position counted from 0: in 1x, 2x, 4x the
    // value 2 is "4x".
    turn ("os", 2.0f);

    const auto menu = editor->buildMainMenu();

    // "[default]" and the tick are independent. They share a row while a parameter is at its
    // default, as with "Clean", and part once it is moved, as with "2x [default]" and "4x *".
    struct Case { const char* row; const char* right; Rows values; };
    const Case cases[] {
        { "Oversampling", "4x", { "1x", "2x [default]", "4x *" } },
        { "Preamp", "Clean", { "Off", "Clean [default] *", "Iron" } },
        { "Channel", "Stereo", { "Stereo [default] *", "L/R", "M/S" } },
        { "Range", "8 dB", { "8 dB [default] *", "4 dB" } },
        { "Drive", "+3.0 dB", { "-12.0 dB", "-6.0 dB", "0.0 dB [default]", "+6.0 dB", "+12.0 dB" } },
        { "Mix", "80 %", { "100 % [default]", "80 % *", "60 %", "50 %", "40 %", "20 %" } },
        { "Tolerance", "50 %", { "0 % [default]", "25 %", "50 % *", "75 %", "100 %" } },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (rowNamed (menu, c.row).shortcutKeyDescription, c.right) << c.row;
        EXPECT_EQ (rowsOf (subMenuOf (menu, c.row)), c.values) << c.row;
    }
}

TEST_F (MainMenu, SoundRowsSetTheParametersInOneGestureEach)
{
    // For the lists of names plainAfter is the position from 0, so "Iron" in Off, Clean, Iron
    // gives 2. For drive, mix and tolerance it is the value itself. Every target differs from the
    // default, so a row that did nothing would fail.
    struct Case { const char* row; const char* value; const char* id; float plainAfter; };
    const Case cases[] {
        { "Preamp", "Iron", "preamp", 2.0f },
        { "Oversampling", "1x", "os", 0.0f },
        { "Channel", "M/S", "stereo", 2.0f },
        { "Range", "4 dB", "range", 1.0f },
        { "Drive", "-6.0 dB", "drive", -6.0f },
        { "Mix", "40 %", "mix", 40.0f },
        { "Tolerance", "75 %", "tolerance", 75.0f },
    };

    for (const auto& c : cases)
    {
        choose (subMenuOf (editor->buildMainMenu(), c.row), c.value);
        EXPECT_FLOAT_EQ (plain (c.id), c.plainAfter) << c.row;
    }

    for (const auto* toggle : { "Auto gain", "Step", "Delta" })
    {
        // "Auto gain" needs its own case because lower case alone would leave a space in the id;
        // "Step" and "Delta" become their ids directly.
        const juce::String id = juce::String (toggle) == "Auto gain" ? "autoGain" : juce::String (toggle).toLowerCase();
        choose (editor->buildMainMenu(), toggle);
        EXPECT_FLOAT_EQ (plain (id), 1.0f) << toggle;
        EXPECT_EQ (rowNamed (editor->buildMainMenu(), toggle).shortcutKeyDescription, "ON") << toggle;
        // The second choice switches the toggle off again, which makes two edits per toggle and
        // leaves "Delta" off as the very last one.
        choose (editor->buildMainMenu(), toggle);
        EXPECT_FLOAT_EQ (plain (id), 0.0f) << toggle;
    }

    // A menu row is one edit: undo takes back the last toggle only.
    ASSERT_TRUE (platform().canUndo());
    platform().undo();
    pump();
    // Delta went 0, 1, 0, so undoing one edit gives 1; had on and off been joined into one edit it
    // would give 0. Step was switched off earlier and must stay at 0.
    EXPECT_FLOAT_EQ (plain ("delta"), 1.0f);
    EXPECT_FLOAT_EQ (plain ("step"), 0.0f);
}

TEST_F (MainMenu, PresetAndSettingsRows)
{
    auto& settings = *velk::settings::file();

    // Moves a control off its default first, so that the reset by "Init preset" can be seen.
    turn ("a50", 4.0f);
    choose (editor->buildMainMenu(), "Init preset");
    pump();
    EXPECT_FLOAT_EQ (plain ("a50"), 0.0f);
    EXPECT_EQ (platform().presetName(), "Init");

    // Hidden presets: the setting flips and an open browser lists the hidden preset.
    const auto hiddenName = kalvex::factoryPresets()[1].name;
    velk::presets::setHidden (hiddenName, true);
    editor->showPresetBrowser (true);
    ASSERT_NE (editor->getPresetBrowser(), nullptr);
    // Reads the list from the browser at every call, so it sees a refresh. User presets are
    // skipped, as one may carry the same name as the hidden factory preset.
    const auto listed = [this, &hiddenName]
    {
        for (const auto& item : editor->getPresetBrowser()->getList().getAllItems())
            if (! item.isUser && item.name == hiddenName)
                return true;
        return false;
    };
    EXPECT_FALSE (listed());

    choose (editor->buildMainMenu(), "Show hidden presets");
    // The fallback is the opposite of the expected value, here and in the reads below, so a key
    // that was never written fails the test.
    EXPECT_TRUE (settings.getBoolValue (velk::settings::keys::showHiddenPresets, false));
    EXPECT_TRUE (listed()) << "the open browser is refreshed";
    EXPECT_EQ (rowNamed (editor->buildMainMenu(), "Show hidden presets").shortcutKeyDescription, "ON");
    choose (editor->buildMainMenu(), "Show hidden presets");
    EXPECT_FALSE (listed());
    editor->closeOverlay();

    choose (editor->buildMainMenu(), "Keep preset list open");
    EXPECT_TRUE (editor->getKeepPresetListOpen());
    EXPECT_EQ (rowNamed (editor->buildMainMenu(), "Keep preset list open").shortcutKeyDescription, "ON");

    // The tooltip window exists only while tooltips are on: switching them off removes it, and
    // switching them on makes one again.
    ASSERT_NE (editor->getTooltipWindow(), nullptr);
    choose (editor->buildMainMenu(), "Tooltips");
    EXPECT_EQ (editor->getTooltipWindow(), nullptr);
    EXPECT_FALSE (settings.getBoolValue (velk::settings::keys::tooltips, true));
    choose (editor->buildMainMenu(), "Tooltips");
    EXPECT_NE (editor->getTooltipWindow(), nullptr);

    choose (editor->buildMainMenu(), "Check for updates");
    EXPECT_FALSE (velk::online::checkForUpdatesEnabled());
    EXPECT_EQ (rowNamed (editor->buildMainMenu(), "Check for updates").shortcutKeyDescription, "OFF");

    // The settings were saved to the file at once.
    juce::PropertiesFile reread (velk::settings::settingsFile(), velk::settings::options());
    EXPECT_FALSE (reread.getBoolValue (velk::settings::keys::checkForUpdates, true));
    EXPECT_TRUE (reread.getBoolValue (velk::settings::keys::presetKeepOpen, false));
}

TEST_F (MainMenu, MidiLearnRowsReachTheLearnMap)
{
    auto& learn = platform().midiLearn();

    // Start learning "drive" from the Learn list.
    const auto learnList = subMenuOf (subMenuOf (editor->buildMainMenu(), "MIDI learn"), "Learn");
    // The rows use the parameter name cut to 32 characters, so the names to look for are made with
    // the same limit.
    const auto driveName = param ("drive").getName (32);
    choose (learnList, driveName);
    EXPECT_EQ (learn.learningParameterId(), "drive");

    // Two bindings made by controllers, and the learn still pending on "mix".
    juce::ValueTree state ("MIDI");
    // setProperty returns the tree, which lets each binding be built and appended in one
    // expression. The null pointers mean that no undo manager records the changes.
    state.appendChild (juce::ValueTree ("CC").setProperty ("cc", 7, nullptr).setProperty ("param", "a50", nullptr), nullptr);
    state.appendChild (juce::ValueTree ("CC").setProperty ("cc", 74, nullptr).setProperty ("param", "drive", nullptr), nullptr);
    learn.loadState (state);
    // Takes the place of the learn pending on "drive": from here "mix" is the one named by the
    // cancel row and ticked in the list.
    learn.startLearn ("mix");

    auto menu = editor->buildMainMenu();
    EXPECT_EQ (rowNamed (menu, "MIDI learn").shortcutKeyDescription, "2 CC");

    auto midi = subMenuOf (menu, "MIDI learn");
    const auto a50 = param ("a50").getName (32);
    // With a learn pending and bindings present the menu gains a cancel row and one forget row per
    // binding, and "Clear all" is enabled. Two spaces separate the number and the name, and the
    // row texts used below need them too.
    EXPECT_EQ (rowsOf (midi), (Rows {
        "Learn >",
        ("Cancel learn [" + param ("mix").getName (32) + "]").toStdString(),
        "--",
        ("Forget CC 7  " + a50).toStdString(),
        ("Forget CC 74  " + driveName).toStdString(),
        "--",
        "Clear all",
    }));
    EXPECT_TRUE (tipOf (rowNamed (midi, "Forget CC 7  " + a50)).startsWith ("FORGET"));

    // The Learn list: one row per automatable parameter, in parameter order.
    const auto learnRows = rowsOf (subMenuOf (midi, "Learn"));
    // Counted from the processor, so a new automatable parameter does not break the test as long
    // as the list offers it.
    int automatable = 0;
    for (auto* p : processor.getParameters())
        automatable += p->isAutomatable() ? 1 : 0;
    EXPECT_EQ ((int) learnRows.size(), automatable);
    // A bound parameter shows its controller at the right: a50 has CC 7. "mix" has no binding yet,
    // so its row below carries the tick alone.
    EXPECT_EQ (juce::String (learnRows.front()), a50 + " [CC 7]");
    const auto hasRow = [&learnRows] (const juce::String& row)
    { return std::find (learnRows.begin(), learnRows.end(), row.toStdString()) != learnRows.end(); };
    EXPECT_TRUE (hasRow (driveName + " [CC 74]"));
    EXPECT_TRUE (hasRow (param ("mix").getName (32) + " *")) << "the parameter being learned is ticked";

    choose (midi, "Cancel learn");
    EXPECT_TRUE (learn.learningParameterId().isEmpty());

    // Still chosen from the menu built before the cancel. Only the binding of CC 7 goes: a50
    // answers -1, meaning none, and drive keeps 74.
    choose (midi, "Forget CC 7  " + a50);
    EXPECT_EQ (learn.ccFor ("a50"), -1);
    EXPECT_EQ (learn.ccFor ("drive"), 74);

    choose (subMenuOf (editor->buildMainMenu(), "MIDI learn"), "Clear all");
    EXPECT_TRUE (learn.mappings().empty());
}

TEST_F (MainMenu, FoldersOpenWithTheSystemOnceTheyExist)
{
    FakeOpener opener;

    const auto presets = velk::presets::presetsFolder();
    // The folder has to be absent at the start, or finding it afterwards would not show that the
    // menu row made it.
    ASSERT_FALSE (presets.exists());
    choose (editor->buildMainMenu(), "Open presets folder");
    EXPECT_TRUE (presets.isDirectory()) << "created when missing";
    EXPECT_EQ (opener.arguments(), FakeOpener::openedWith (presets.getFullPathName()));

    // Clears the record of the first opening, so the arguments read next can only come from the
    // log folder row.
    opener.record.deleteFile();
    choose (editor->buildMainMenu(), "Open log folder");
    EXPECT_TRUE (velk::diag::logDirectory().isDirectory());
    EXPECT_EQ (opener.arguments(), FakeOpener::openedWith (velk::diag::logDirectory().getFullPathName()));

    // A folder that cannot be made (a plain file stands in its place) is not opened.
    opener.record.deleteFile();
    presets.deleteRecursively();
    // A file at the folder's path makes creating the folder fail. The record was deleted above, so
    // an empty result means that nothing was opened.
    presets.replaceWithText ("not a folder");
    choose (editor->buildMainMenu(), "Open presets folder");
    EXPECT_TRUE (opener.arguments (500).isEmpty());
}

TEST_F (MainMenu, CopySystemInfoPutsTheReportOnTheClipboard)
{
    // Puts known other text on the clipboard, so a report left from before cannot pass for a new
    // one.
    juce::SystemClipboard::copyTextToClipboard ("something else");
    choose (editor->buildMainMenu(), "Copy system info");

    const auto text = juce::SystemClipboard::getTextFromClipboard();
    juce::StringArray lines;
    // Splits at line ends only; the empty last argument keeps quotation marks from holding several
    // lines together.
    lines.addTokens (text, "\n", {});
    ASSERT_EQ (lines.size(), 9) << text;
    EXPECT_TRUE (lines[0].startsWith ("KALVEX 1.1.3"));
    // The setup line follows the current parameters, and the preamp is at its default, "Clean".
    EXPECT_TRUE (lines[6].startsWith ("Setup: preamp Clean"));
}

TEST_F (MainMenu, CheckNowReportsTheResultOfACheckTheUserAskedFor)
{
    // A fetch that gets no answer: the check fails, and nothing leaves the machine.
    serve (juce::String());

    choose (editor->buildMainMenu(), "Check now");
    // The alert comes some time after the row is chosen, so the test waits for it instead of
    // looking at once.
    EXPECT_TRUE (waitFor ([] { return topAlert() != nullptr; }, 10000));
    // The expected text is built with updateStatusText, status 3 being the failed check, so its
    // wording is kept in one place.
    EXPECT_EQ (alertText(), "KALVEX EQ. " + velk::online::updateStatusText (3));
    answer (juce::KeyPress::returnKey);
    EXPECT_EQ (modalCount(), 0);
}

TEST_F (MainMenu, ShowsUnderTheMenuKeyInTheMenuLook)
{
    // The menu window exists as soon as it is shown. (Without a window manager no
    // window of this process has the focus, and JUCE closes menus of a process in
    // the background on their first tick, so look before the loop runs.)
    editor->showMainMenu();
    ASSERT_EQ (modalCount(), 1);

    auto* window = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (window, nullptr);
    EXPECT_GE (window->getWidth(), 236);
    EXPECT_EQ (&window->getLookAndFeel(), &editor->getMenuLook());
    // The menu is a window of its own, so the key and the window are compared in screen
    // coordinates. The check allows the menu to overlap the key by up to 2 pixels.
    const auto key = editor->getTopBar().getMenuKey().getScreenBounds();
    EXPECT_GE (window->getScreenY(), key.getBottom() - 2) << "opens below the key";

    // Drawn before the menus are dismissed, while the window still exists.
    const auto picture = renderComponent (*window);
    savePicture (picture, "main-menu.png");

    juce::PopupMenu::dismissAllActiveMenus();
    // The dismissed menu leaves the modal state through the message loop, so the loop runs before
    // the count is read.
    pump();
    EXPECT_EQ (modalCount(), 0);
    editor->removeFromDesktop();
}
} // namespace
} // namespace kalvex::test
