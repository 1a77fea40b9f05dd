// The browser over the real adapter, a real processor and real preset files:
// rename and delete through their dialogs, what the user is told when they fail
// or the trash cannot be used, and hiding factory presets.

#include "UiRig.h"

#include "core/KalvexProcessor.h"
#include "core/factory/FactoryPresets.h"
#include "core/presets/Presets.h"
#include "core/settings/Settings.h"
#include "ui/presets/PresetAdapter.h"

#include <cstdlib>

namespace presets = velk::presets;
using namespace kalvex::test;

namespace
{
using Item = velk::PresetBrowser::Item;

juce::File presetFile (const juce::String& name)
{
    return presets::presetsFolder().getChildFile (name + ".kalvex");
}

// Stores the file's own name inside. As the ASSERT returns from this helper only, a failed write
// shows up again later as a row that is not found.
void writePreset (const juce::File& file)
{
    presets::Preset p;
    p.name = file.getFileNameWithoutExtension();
    p.meta.description = "A test preset";
    p.values.set ("a800", 2.0);
    presets::presetsFolder().createDirectory();
    ASSERT_TRUE (presets::writePresetFile (file, p));
}

juce::File trashFolder()
{
    return juce::File (juce::String::fromUTF8 (std::getenv ("XDG_DATA_HOME"))).getChildFile ("Trash");
}

class BrowserFilesTest : public ::testing::Test
{
protected:
    // Files, trash, the hidden list and the show-hidden switch outlast a test, so each starts from
    // a known state. The browser does not exist yet; the tests write their files first and then
    // call open().
    void SetUp() override
    {
        presets::presetsFolder().deleteRecursively();
        trashFolder().deleteRecursively();
        presets::writeList (velk::settings::keys::hiddenPresets, {});
        presets::setShowHidden (false);
    }

    void TearDown() override
    {
        // Answers every dialog that a failed test left open as if it were cancelled. The pump lets
        // the dialog's callback run before the next look, as one dialog may be followed by
        // another. The browser is still alive here, because the members are destroyed after
        // TearDown.
        while (auto* alert = topAlert())
        {
            alert->exitModalState (0);
            pump();
        }
    }

    // Uses the adapter's callbacks as they are and adds only "close", which counts. The callbacks
    // refer to the processor, which is declared before the browser and so is destroyed after it.
    velk::PresetBrowser& open()
    {
        auto callbacks = vindral::ui::presetCallbacks (processor);
        callbacks.close = [this] { ++closes; };
        browser = std::make_unique<velk::PresetBrowser> (std::move (callbacks));
        browser->setBounds (0, 0, 1180, 560);
        return *browser;
    }

    // Returns a reference into the browser's own items, so it should be used at once and not kept
    // across a refresh. For a name that is missing it records a failure and returns an empty item.
    const Item& user (const juce::String& name)
    {
        for (const auto& item : browser->getList().getAllItems())
            if (item.isUser && item.name == name)
                return item;

        ADD_FAILURE() << "no user row " << name;
        static Item none;
        return none;
    }

    bool listed (const juce::String& name) const
    {
        for (const auto& item : browser->getList().getAllItems())
            if (item.name == name)
                return true;
        return false;
    }

    /** Runs the rename dialog with the text typed and the button chosen. */
    void renameTo (const Item& item, const juce::String& text, int result = 1)
    {
        // The dialog opens with the present name filled in. Button 1 accepts and 0 cancels. The
        // answer is given last because a successful rename refreshes the list that "item" refers
        // into.
        browser->rename (item);
        auto* alert = topAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Rename preset");
        ASSERT_NE (alert->getTextEditor ("name"), nullptr);
        EXPECT_EQ (alert->getTextEditorContents ("name"), item.name);
        alert->getTextEditor ("name")->setText (text);
        answer (result);
    }

    KalvexProcessor processor;
    std::unique_ptr<velk::PresetBrowser> browser;
    int closes = 0;
};

TEST_F (BrowserFilesTest, RenameThroughTheDialog)
{
    writePreset (presetFile ("Pad"));
    writePreset (presetFile ("Lead"));
    auto& b = open();
    // "Pad" is selected while "Lead" is renamed first, which separates the two cases: the
    // selection must stay put for another preset and move along for its own.
    b.setSelectedKey ("U:Pad");

    renameTo (user ("Lead"), "Lead 2");
    EXPECT_TRUE (presetFile ("Lead 2").existsAsFile());
    EXPECT_FALSE (presetFile ("Lead").exists());
    EXPECT_TRUE (listed ("Lead 2"));
    EXPECT_EQ (b.getList().getSelectedKey(), "U:Pad") << "renaming another preset leaves the selection";
    EXPECT_EQ (topAlert(), nullptr) << "success says nothing";

    renameTo (user ("Pad"), "  Soft: Pad ");
    EXPECT_TRUE (presetFile ("Soft Pad").existsAsFile());
    EXPECT_EQ (b.getList().getSelectedKey(), "U:Soft Pad") << "the selection follows under the final name";
    // The key alone could name a row that does not exist; a non-null item shows that it matches
    // one in the refreshed list.
    ASSERT_NE (b.getList().selectedItem(), nullptr);

    // The same name, a blank name or Cancel: nothing is renamed and nothing said.
    renameTo (user ("Soft Pad"), "Soft Pad");
    renameTo (user ("Soft Pad"), "   ");
    // The text differs from the name here, so only the 0 for Cancel can prevent the rename.
    renameTo (user ("Soft Pad"), "Other", 0);
    EXPECT_TRUE (presetFile ("Soft Pad").existsAsFile());
    EXPECT_FALSE (presetFile ("Other").exists());
    EXPECT_EQ (topAlert(), nullptr);
}

TEST_F (BrowserFilesTest, ARefusedRenameIsReportedAndChangesNothing)
{
    writePreset (presetFile ("Lead"));
    writePreset (presetFile ("Taken"));
    // A backslash is a plain character to Linux but no name the library takes.
    const auto odd = presets::presetsFolder().getChildFile ("Back\\slash.kalvex");
    writePreset (odd);
    auto& b = open();
    const auto rows = b.getList().getAllItems().size();

    struct Case { juce::String from, to; };
    // Two reasons for a refusal: in the first case the new name is taken by another preset, in the
    // second the old name itself is one the library does not accept, although the new one is fine.
    for (const auto& c : { Case { "Lead", "Taken" }, Case { "Back\\slash", "Kick Snare" } })
    {
        const auto bytes = presets::presetsFolder().getChildFile (c.from + ".kalvex").loadFileAsString();
        renameTo (user (c.from), c.to);

        // The rename dialog was already answered inside renameTo, so this is a second alert with
        // the same title; only its message tells them apart.
        auto* message = topAlert();
        ASSERT_NE (message, nullptr) << c.from << ": the failure is told";
        EXPECT_EQ (message->getName(), "Rename preset");
        EXPECT_TRUE (alertMessage (*message).contains ("could not be renamed")) << alertMessage (*message);
        // Closes the message so that the next round finds the rename dialog, and not this one, on
        // top.
        answer (0);

        EXPECT_EQ (presets::presetsFolder().getChildFile (c.from + ".kalvex").loadFileAsString(), bytes);
        EXPECT_EQ (b.getList().getAllItems().size(), rows);
        EXPECT_TRUE (listed (c.from));
    }

    EXPECT_FALSE (presetFile ("Kick Snare").exists());
}

TEST_F (BrowserFilesTest, DeleteGoesToTheTrash)
{
    writePreset (presetFile ("Pad"));
    // Loaded before the browser is opened, because the selection on opening comes from the
    // processor's current preset.
    ASSERT_TRUE (processor.getPlatform().loadUserPreset ("Pad"));
    auto& b = open();
    EXPECT_EQ (b.getList().getSelectedKey(), "U:Pad");

    // Cancel keeps it.
    b.remove (user ("Pad"));
    auto* question = topAlert();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), "Delete preset");
    EXPECT_EQ (alertMessage (*question), "Move \"Pad\" to the recycle bin?");
    EXPECT_EQ (question->getNumButtons(), 2);
    answer (0);
    EXPECT_TRUE (presetFile ("Pad").existsAsFile());

    // The DELETE key asks the same; "Delete" moves it to the trash and says nothing more.
    for (auto* child : b.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "DELETE")
            button->triggerClick();
    // triggerClick() only posts the click, so the dialog does not exist until the messages have
    // been pumped.
    pump();
    ASSERT_NE (topAlert(), nullptr);
    answer (1);

    EXPECT_FALSE (presetFile ("Pad").exists());
    EXPECT_TRUE (trashFolder().getChildFile ("files").getChildFile ("Pad.kalvex").existsAsFile());
    EXPECT_FALSE (listed ("Pad"));
    EXPECT_EQ (topAlert(), nullptr);
    EXPECT_EQ (processor.getPlatform().identity().bank, 2) << "the loaded settings stay, as a file preset";
    // Deleting leaves the browser open, both after Cancel and after the preset has gone.
    EXPECT_EQ (closes, 0);
}

TEST_F (BrowserFilesTest, DeleteWithoutATrashSaysWhereThePresetWent)
{
    // The order matters: the data folder must exist before a plain file can take the place of the
    // trash folder in it.
    trashFolder().getParentDirectory().createDirectory();
    ASSERT_TRUE (trashFolder().replaceWithText ("not a folder"));
    writePreset (presetFile ("Pad"));
    auto& b = open();

    b.remove (user ("Pad"));
    answer (1);

    // The question was answered above, so this is a second alert. It appears only when the file
    // did not go to the trash; DeleteGoesToTheTrash expects silence.
    auto* message = topAlert();
    ASSERT_NE (message, nullptr);
    EXPECT_TRUE (alertMessage (*message).contains ("deleted permanently")) << alertMessage (*message);
    answer (0);
    EXPECT_FALSE (presetFile ("Pad").exists());
    EXPECT_FALSE (listed ("Pad"));
}

TEST_F (BrowserFilesTest, ARefusedDeleteIsReportedAndChangesNothing)
{
    // A backslash is a plain character to Linux but no name the library takes.
    const auto odd = presets::presetsFolder().getChildFile ("Back\\slash.kalvex");
    writePreset (odd);
    auto& b = open();
    ASSERT_TRUE (listed ("Back\\slash"));

    b.remove (user ("Back\\slash"));
    answer (1);

    auto* message = topAlert();
    ASSERT_NE (message, nullptr);
    EXPECT_TRUE (alertMessage (*message).contains ("could not be deleted")) << alertMessage (*message);
    answer (0);
    EXPECT_TRUE (odd.existsAsFile());
    EXPECT_TRUE (listed ("Back\\slash"));
    // The refusal comes before the trash is touched: not even its folder has been created.
    EXPECT_FALSE (trashFolder().exists());
}

TEST_F (BrowserFilesTest, HideAndShowHidden)
{
    auto& b = open();
    const auto name = kalvex::factoryPresets()[7].name;
    // A copy, because hiding refreshes the browser's items, and a reference into them might not
    // survive that.
    Item row;
    for (const auto& item : b.getList().getAllItems())
        if (item.name == name)
            row = item;

    // choose() is expected to find the entry and run its action, so the row's own menu is tested
    // along with the callback behind it.
    EXPECT_TRUE (choose (b.rowMenu (row), "Hide"));

    EXPECT_FALSE (listed (name)) << "hidden and refreshed";
    EXPECT_TRUE (presets::hiddenPresets().contains (name));

    // The editor's "show hidden presets" switch, then its refresh.
    presets::setShowHidden (true);
    // Changing the setting does not reach the browser by itself; it lists hidden rows only after
    // it has asked for its items again.
    b.refresh();
    ASSERT_TRUE (listed (name));
    // The row is fetched anew because the earlier copy still says it is not hidden, and it is this
    // flag that makes the menu offer "Unhide" in place of "Hide".
    for (const auto& item : b.getList().getAllItems())
        if (item.name == name)
            row = item;
    EXPECT_TRUE (row.hidden);

    EXPECT_TRUE (choose (b.rowMenu (row), "Unhide"));
    EXPECT_FALSE (presets::hiddenPresets().contains (name));

    presets::setShowHidden (false);
    b.refresh();
    // With hidden rows switched off again, the row can only be listed because it was really
    // unhidden.
    EXPECT_TRUE (listed (name));
}
} // namespace
