// SAVE, SAVE AS and the metadata cards, the preset file choosers and the preset
// browser opened from the editor, with real files in the test's own folders. The
// file chooser is answered by a launcher the test gives the editor; everything above
// it is the editor's own code path.

#include "MenuRig.h"

#include "core/factory/FactoryPresets.h"
#include "core/presets/Presets.h"
#include "ui/editor/PresetFlows.h"
#include "ui/presets/PresetBrowser.h"
#include "ui/presets/PresetMetaPlate.h"

namespace kalvex::test
{
namespace
{
// Drives the saving, editing, loading and browsing of presets through a real editor and compares
// the files on disk with what the plugin reports as loaded. A test sets the file the next chooser
// will return, starts an action and calls pump(), because the answer arrives as a posted message.
// Cards are filled in through their text boxes and committed; questions and error messages are
// read and answered as alert windows. Closing the editor between an action and its answer shows
// that late answers have no effect. Throughout, bank 0 goes with Init and factory presets, 1 with
// user presets and 2 with a file loaded from elsewhere.
class PresetFlows : public MenuEditorRig
{
protected:
    // The base constructor has already opened an editor through its own open(), not the one below,
    // so that first editor has to be given its launcher here.
    PresetFlows()
    {
        shared = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("shared");
        shared.createDirectory();

        answerChoosers();
    }

    /** Answers the editor's file choosers without a dialog: records the request and
        posts the chosen file (an empty one is a cancel), as the dialog's answer comes. */
    struct AnsweringLauncher final : KalvexEditor::FileChooserLauncher
    {
        explicit AnsweringLauncher (PresetFlows& t) : test (t) {}

        // The answer is copied when the chooser is launched, so changing chosen afterwards affects
        // later requests alone. The posted call holds no reference to the editor or the test and
        // runs even when the editor has closed meanwhile; coping with that is left to onChosen.
        void launch (const KalvexEditor::FileRequest& request, juce::FileChooser&,
                     std::function<void (const juce::File&)> onChosen) override
        {
            test.requests.push_back (request);
            juce::MessageManager::callAsync ([chosen = test.chosen, onChosen = std::move (onChosen)] { onChosen (chosen); });
        }

        PresetFlows& test;
    };

    // The editor owns its launcher, so a new editor needs a new one.
    void answerChoosers() { editor->setFileChooserLauncher (std::make_unique<AnsweringLauncher> (*this)); }

    /** A new editor, whose choosers are answered too. */
    void open()
    {
        // Qualified, since a plain open() here would call itself without end.
        MenuEditorRig::open();
        answerChoosers();
    }

    /** The open metadata card over the editor's view, or null. */
    velk::PresetMetaPlate* card()
    {
        // A plate that reports itself closed is passed over even while it is still a child of the
        // view, so a card opened right after another is found correctly.
        for (auto* child : editor->getView().getChildren())
            if (auto* plate = dynamic_cast<velk::PresetMetaPlate*> (child); plate != nullptr && ! plate->isClosed())
                return plate;
        return nullptr;
    }

    /** Types a name into the open card and saves it. */
    void saveCardAs (const juce::String& name)
    {
        // A failed assertion leaves this helper but not the test that called it, which then goes
        // on to its own checks.
        auto* plate = card();
        ASSERT_NE (plate, nullptr) << "the card is open";
        plate->getNameBox().setText (name, false);
        plate->commit();
        pump();
    }

    /** A user preset saved from the current settings with a50 at the given gain. */
    void makeUserPreset (const juce::String& name, float a50, const juce::String& description = "warm start")
    {
        // The gain is set first because the save takes the current settings. The saved preset is
        // then the loaded one, in bank 1; tests that need to start from Init load factory preset 0
        // afterwards.
        turn ("a50", a50);
        velk::presets::PresetMeta meta;
        meta.category = "Vocals";
        meta.tags = { "warm" };
        meta.description = description;
        ASSERT_EQ (platform().saveUserPreset (name, meta, false), 0);
    }

    static std::optional<velk::presets::Preset> readUser (const juce::String& name)
    {
        // Empty when the file cannot be read, so callers check has_value() before using the
        // values.
        return velk::presets::readPresetFile (velk::presets::userPresetFile (name));
    }

    // Gives -100 both for an unreadable file and for one without a50. The gains used in these
    // tests run from -2 to 6, so the two cannot be confused.
    static double storedA50 (const juce::File& file)
    {
        const auto preset = velk::presets::readPresetFile (file);
        return preset.has_value() ? (double) preset->values.getWithDefault ("a50", -100.0) : -100.0;
    }

    // A folder apart from the presets folder, for files that must not count as user presets.
    juce::File shared;
    // What the next chooser answers. It stays set until a test changes it, so repeated saves go to
    // the same file.
    juce::File chosen;
    // The requests in the order they were launched, kept across editors within one test.
    std::vector<KalvexEditor::FileRequest> requests;
};

//==============================================================================
TEST_F (PresetFlows, SaveRewritesTheLoadedUserPreset)
{
    makeUserPreset ("Warm", 1.0f);
    // The file still holds 1.0 while the plugin is at 3.0, so finding 3.0 on disk proves that the
    // save wrote it.
    turn ("a50", 3.0f);

    editor->saveCurrentPreset();
    pump();

    EXPECT_EQ (card(), nullptr) << "no card: the preset is written at once";
    EXPECT_EQ (modalCount(), 0);
    const auto stored = readUser ("Warm");
    ASSERT_TRUE (stored.has_value());
    EXPECT_DOUBLE_EQ ((double) stored->values["a50"], 3.0);
    EXPECT_EQ (stored->meta.category, "Vocals") << "its own metadata kept";
    EXPECT_EQ (stored->meta.description, "warm start");
    EXPECT_EQ (platform().identity().bank, 1);
}

TEST_F (PresetFlows, SaveOpensTheSaveCardForAnythingElse)
{
    // The cases run one after another on the same editor, so each set-up starts from what the
    // previous case left loaded.
    struct Case { const char* what; std::function<void()> setUp; juce::String name; };
    const Case cases[] {
        { "Init", [] {}, "My preset" },
        { "factory preset", [this] { platform().loadFactory (1, false); }, kalvex::factoryPresets()[1].name },
        { "user preset whose file is gone", [this]
          {
              makeUserPreset ("Gone", 2.0f);
              velk::presets::userPresetFile ("Gone").deleteFile();
          }, "Gone" },
    };

    for (const auto& c : cases)
    {
        c.setUp();
        pump();
        editor->saveCurrentPreset();

        auto* plate = card();
        ASSERT_NE (plate, nullptr) << c.what;
        EXPECT_EQ (plate->getNameBox().getText(), c.name) << c.what;
        EXPECT_FALSE (plate->getNameBox().isReadOnly()) << c.what << ": the name is editable";
        // Closed before the next case, or card() could find this plate again instead of the new
        // one.
        plate->close();
        pump();
    }

    // A factory preset's card starts from its category.
    platform().loadFactory (1, false);
    pump();
    editor->showSaveAs();
    ASSERT_NE (card(), nullptr);
    // The card holds an index into the offered categories. As "User" comes first, the first
    // factory category has index 1, so the names are compared and not the numbers.
    EXPECT_EQ (plateOptions().categories[card()->getCategoryIndex()], kalvex::factoryPresets()[1].category);
}

TEST_F (PresetFlows, SaveAsANewName)
{
    turn ("a50", 2.5f);
    editor->showSaveAs();
    saveCardAs ("Bright Lead");

    // No file has this name yet, so the save goes through without the replace question.
    EXPECT_EQ (modalCount(), 0);
    EXPECT_DOUBLE_EQ (storedA50 (velk::presets::userPresetFile ("Bright Lead")), 2.5);
    EXPECT_EQ (platform().presetName(), "Bright Lead");
    EXPECT_EQ (platform().presetBank(), 1);
}

TEST_F (PresetFlows, SaveAsAnExistingNameAsksBeforeReplacing)
{
    struct Case { int key; double a50After; };
    // Escape has to come first: it leaves 1.0 on disk, which the check before the second answer
    // relies on. With Return first the file would already hold 5.0 there.
    const Case cases[] { { juce::KeyPress::escapeKey, 1.0 }, { juce::KeyPress::returnKey, 5.0 } };

    makeUserPreset ("Warm", 1.0f);
    // Back to bank 0, so that the bank tells whether the answer saved: a refusal leaves 0 and a
    // replacement makes it 1.
    platform().loadFactory (0, false);
    pump();

    for (const auto& c : cases)
    {
        turn ("a50", 5.0f);
        editor->showSaveAs();
        saveCardAs ("Warm");

        ASSERT_EQ (modalCount(), 1);
        EXPECT_EQ (alertText(), "Save preset. A preset named \"Warm\" exists. Replace it?");
        EXPECT_DOUBLE_EQ (storedA50 (velk::presets::userPresetFile ("Warm")), 1.0) << "nothing written before the answer";

        answer (c.key);
        EXPECT_EQ (modalCount(), 0);
        EXPECT_DOUBLE_EQ (storedA50 (velk::presets::userPresetFile ("Warm")), c.a50After);
        EXPECT_EQ (platform().presetBank(), c.key == juce::KeyPress::returnKey ? 1 : 0);
    }

    // The name between the quotation marks is the name as written to disk.
    editor->showSaveAs();
    // The outer spaces and the closing dots are dropped, so this lands on the file of "Warm". The
    // question comes although that preset is now the loaded one, unlike with SAVE, which rewrites
    // it at once.
    saveCardAs ("  Warm.. ");
    EXPECT_EQ (alertText(), "Save preset. A preset named \"Warm\" exists. Replace it?");
    answer (juce::KeyPress::escapeKey);
}

TEST_F (PresetFlows, SaveAsFailuresAreOneLineMessages)
{
    struct Case { const char* name; const char* message; };
    // CON is a reserved device name on Windows and ? is not allowed in its file names; both are
    // refused here whatever system the test runs on.
    const Case cases[] {
        { "CON", "Please give the preset a name a file can have." },
        { "???", "Please give the preset a name a file can have." },
    };

    for (const auto& c : cases)
    {
        editor->showSaveAs();
        saveCardAs (c.name);
        EXPECT_EQ (alertText(), juce::String ("KALVEX EQ. ") + c.message) << c.name;
        answer (juce::KeyPress::returnKey);
        EXPECT_EQ (platform().presetName(), "Init") << c.name;
    }

    // A presets folder that cannot be made: a plain file stands in its place.
    velk::presets::presetsFolder().getParentDirectory().createDirectory();
    // This works because the refused names above wrote nothing, so no presets folder exists yet in
    // this test.
    velk::presets::presetsFolder().replaceWithText ("not a folder");
    editor->showSaveAs();
    // A name that passes the check on names, so the message that follows comes from the failed
    // write.
    saveCardAs ("Fine name");
    EXPECT_EQ (alertText(), "KALVEX EQ. The preset could not be saved: the presets folder is not writable.");
    answer (juce::KeyPress::escapeKey);
    EXPECT_EQ (platform().presetBank(), 0);
}

TEST_F (PresetFlows, EditMetadataRewritesTheFileOrSaysItCouldNot)
{
    makeUserPreset ("Warm", 1.0f);

    editor->showEditMeta ("Not there");
    EXPECT_EQ (card(), nullptr) << "an unreadable preset opens no card";

    editor->showEditMeta ("Warm");
    auto* plate = card();
    ASSERT_NE (plate, nullptr);
    EXPECT_EQ (plate->getNameBox().getText(), "Warm");
    EXPECT_TRUE (plate->getNameBox().isReadOnly()) << "the name is fixed";
    EXPECT_EQ (plate->getDescriptionBox().getText(), "warm start");
    plate->getDescriptionBox().setText ("now with air", false);
    // Commas separate the tags, the # is dropped and capitals are lowered, so this adds "air" and
    // "bright" after the "warm" already there.
    plate->addTags ("Air, #Bright");
    plate->commit();
    pump();

    auto stored = readUser ("Warm");
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (stored->meta.description, "now with air");
    EXPECT_EQ (stored->meta.tags, juce::StringArray ({ "warm", "air", "bright" }));
    EXPECT_DOUBLE_EQ ((double) stored->values["a50"], 1.0) << "the values stay";
    EXPECT_EQ (modalCount(), 0);

    // The file goes away while the card is open: the edit is reported, not lost silently.
    editor->showEditMeta ("Warm");
    ASSERT_NE (card(), nullptr);
    // Deleted after the card has read it, so the failure comes at the commit and not at the
    // opening as for "Not there".
    velk::presets::userPresetFile ("Warm").deleteFile();
    // The card is looked up again, as the plate used above belonged to the edit already committed.
    card()->commit();
    pump();
    EXPECT_EQ (alertText(), "KALVEX EQ. The preset details could not be saved.");
    answer (juce::KeyPress::returnKey);
}

TEST_F (PresetFlows, CardsOfferTheCategoriesAndEveryFactoryTagOnce)
{
    const auto options = plateOptions();

    // The order counts too: "User" first, then the factory categories as the factory lists them.
    juce::StringArray categories { "User" };
    categories.addArray (kalvex::factoryCategories());
    EXPECT_EQ (options.categories, categories);

    // Without this an empty list would pass the order and duplicate checks below.
    ASSERT_FALSE (options.knownTags.isEmpty());
    for (int i = 1; i < options.knownTags.size(); ++i)
        EXPECT_LE (options.knownTags[i - 1].compareIgnoreCase (options.knownTags[i]), 0) << "sorted ignoring case";

    juce::StringArray unique (options.knownTags);
    // false keeps the comparison case-sensitive, so tags that differ in capitals alone would count
    // as two.
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), options.knownTags.size()) << "each once";

    for (const auto& row : kalvex::factoryPresets())
        for (const auto& tag : row.tags)
            EXPECT_TRUE (options.knownTags.contains (tag)) << tag;

    ASSERT_TRUE (options.parseTags != nullptr);
    // A semicolon separates tags just as a comma does.
    EXPECT_EQ (options.parseTags ("#Warm; air"), juce::StringArray ({ "warm", "air" }));
}

//==============================================================================
TEST_F (PresetFlows, LoadPresetFile)
{
    // Where the chooser opens: the documents folder until the presets folder exists.
    chosen = juce::File();
    editor->loadPresetFile();
    pump();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Load preset file");
    EXPECT_EQ (requests[0].filter, "*.kalvex");
    EXPECT_EQ (requests[0].startingFile, juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    EXPECT_EQ (requests[0].flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
    EXPECT_EQ (modalCount(), 0) << "a cancelled chooser shows nothing";
    EXPECT_NE (editor->getFileChooser(), nullptr) << "the chooser is the editor's";

    // From here on the folder exists, which moves the chooser's starting place.
    velk::presets::presetsFolder().createDirectory();
    editor->loadPresetFile();
    pump();
    EXPECT_EQ (requests.back().startingFile, velk::presets::presetsFolder());

    // A valid preset file from anywhere.
    velk::presets::Preset preset;
    preset.name = "Shared";
    // Only a50 is stored; the file is written straight to disk, without the editor, and lies
    // outside the presets folder.
    preset.values.set ("a50", 2.5);
    chosen = shared.getChildFile ("Shared.kalvex");
    ASSERT_TRUE (velk::presets::writePresetFile (chosen, preset));

    editor->loadPresetFile();
    pump();
    EXPECT_EQ (modalCount(), 0);
    EXPECT_FLOAT_EQ (plain ("a50"), 2.5f);
    EXPECT_EQ (platform().presetName(), "Shared");
    // Bank 2 sets a file from elsewhere apart from a user preset, although both are read from
    // disk.
    EXPECT_EQ (platform().presetBank(), 2);

    // A text file is no preset file.
    chosen = shared.getChildFile ("notes.txt");
    chosen.replaceWithText ("just some notes");
    editor->loadPresetFile();
    pump();
    EXPECT_EQ (alertText(), "KALVEX EQ. This is not a KALVEX EQ preset file.");
    answer (juce::KeyPress::escapeKey);
    // A refused file leaves the preset loaded before it in place.
    EXPECT_EQ (platform().presetName(), "Shared");
}

TEST_F (PresetFlows, SavePresetFileToANewFile)
{
    // Given without an extension, as a user may type it; the editor makes it Mix.kalvex, and the
    // preset takes its name from the file.
    chosen = shared.getChildFile ("Mix");
    editor->savePresetFile();
    pump();

    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].title, "Save preset file");
    EXPECT_EQ (requests[0].filter, "*.kalvex");
    EXPECT_EQ (requests[0].startingFile,
               juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Init.kalvex"));
    // With this flag the chooser itself asks about the file picked, so the editor has to ask only
    // when adding the extension leads to a different file.
    EXPECT_EQ (requests[0].flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting);

    const auto written = shared.getChildFile ("Mix.kalvex");
    const auto preset = velk::presets::readPresetFile (written);
    ASSERT_TRUE (preset.has_value()) << "the extension is added";
    EXPECT_EQ (preset->name, "Mix");
    EXPECT_EQ (modalCount(), 0);
    EXPECT_EQ (platform().presetName(), "Init") << "a file elsewhere leaves the loaded preset as it is";

    // Saved into the presets folder it becomes the loaded user preset; the chooser
    // now opens there with the loaded preset's name.
    velk::presets::presetsFolder().createDirectory();
    chosen = velk::presets::presetsFolder().getChildFile ("Kept.kalvex");
    editor->savePresetFile();
    pump();
    // The suggested name is taken before the save, while Init is still loaded; the second save
    // below suggests Kept.
    EXPECT_EQ (requests.back().startingFile, velk::presets::presetsFolder().getChildFile ("Init.kalvex"));
    EXPECT_EQ (platform().presetName(), "Kept");
    EXPECT_EQ (platform().presetBank(), 1);

    editor->savePresetFile();
    pump();
    EXPECT_EQ (requests.back().startingFile, velk::presets::presetsFolder().getChildFile ("Kept.kalvex"));
}

TEST_F (PresetFlows, SavePresetFileAsksWhenTheExtensionLandsOnAnotherFile)
{
    const auto existing = shared.getChildFile ("Mix.kalvex");
    existing.replaceWithText ("someone else's file");
    // The chooser would see no file named Mix and raise no warning, yet the save would land on
    // Mix.kalvex, so the question must come from the editor.
    chosen = shared.getChildFile ("Mix");

    editor->savePresetFile();
    pump();
    ASSERT_EQ (modalCount(), 1);
    EXPECT_EQ (alertText(), "Save preset file. A file named \"Mix.kalvex\" exists. Replace it?");
    answer (juce::KeyPress::escapeKey);
    EXPECT_EQ (existing.loadFileAsString(), "someone else's file") << "CANCEL writes nothing";

    turn ("a50", 4.0f);
    editor->savePresetFile();
    pump();
    answer (juce::KeyPress::returnKey);
    // Before the answer this file was plain text, for which storedA50() gives -100, so 4.0 can
    // only come from the replacement.
    EXPECT_DOUBLE_EQ (storedA50 (existing), 4.0) << "REPLACE writes";

    // The file the user picked in the chooser itself is written without a second question.
    turn ("a50", -2.0f);
    chosen = existing;
    editor->savePresetFile();
    pump();
    EXPECT_EQ (modalCount(), 0);
    EXPECT_DOUBLE_EQ (storedA50 (existing), -2.0);
}

TEST_F (PresetFlows, SavePresetFileThatCannotBeWritten)
{
    // A folder that already has the extension, so no other name is tried and the write itself
    // fails.
    chosen = shared.getChildFile ("Folder.kalvex");
    chosen.createDirectory();

    editor->savePresetFile();
    pump();
    EXPECT_EQ (alertText(), "KALVEX EQ. The preset file could not be written.");
    answer (juce::KeyPress::returnKey);
    EXPECT_TRUE (chosen.isDirectory());
}

//==============================================================================
TEST_F (PresetFlows, AnswersDoNothingOnceTheEditorIsGone)
{
    makeUserPreset ("Warm", 1.0f);
    platform().loadFactory (0, false);
    pump();

    // A chooser's answer arriving after the editor closed.
    chosen = shared.getChildFile ("Late.kalvex");
    // The launcher has posted its answer by the time this returns; close() comes before the
    // message loop, so the answer finds no editor.
    editor->savePresetFile();
    close();
    pump();
    EXPECT_FALSE (chosen.exists());
    open();

    // A card open when the editor closes goes with it.
    editor->showSaveAs();
    juce::Component::SafePointer<velk::PresetMetaPlate> plate (card());
    ASSERT_NE (plate.getComponent(), nullptr);
    close();
    pump();
    EXPECT_EQ (plate.getComponent(), nullptr);
    open();

    // The replace question open when the editor closes.
    turn ("a50", 6.0f);
    // The file holds 1.0 and the plugin 6.0, so a write by the abandoned question would show in
    // the stored gain.
    editor->showSaveAs();
    saveCardAs ("Warm");
    ASSERT_EQ (modalCount(), 1);
    close();
    pump();
    EXPECT_EQ (modalCount(), 0);
    EXPECT_DOUBLE_EQ (storedA50 (velk::presets::userPresetFile ("Warm")), 1.0);
    open();

    // Answers to a chooser of an earlier editor do not reach the next one.
    chosen = shared.getChildFile ("Twice.kalvex");
    editor->savePresetFile();
    close();
    // Opened before the loop runs, so that the old answer arrives while another editor is alive.
    // Being unable to find any editor would not be enough here.
    open();
    pump();
    EXPECT_FALSE (chosen.exists());
}

//==============================================================================
TEST_F (PresetFlows, BrowserOpenedFromTheEditorLoadsAndFollowsSaves)
{
    makeUserPreset ("Warm", 1.0f);
    platform().loadFactory (0, false);
    pump();

    editor->getTopBar().onPresetName();
    auto* browser = editor->getPresetBrowser();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (editor->getOverlay()->getContent(), browser);
    // The list opens with the loaded preset selected, here Init.
    EXPECT_EQ (browser->getList().getSelectedKey(), "F:Init");

    // Unlike a different card, which replaces the open one, the browser asked for again stays the
    // same object.
    editor->showPresetBrowser (true);
    EXPECT_EQ (editor->getPresetBrowser(), browser) << "one browser at a time";

    // Returns null when no row matches. Rows are looked up again for each use, because saves and
    // edits refresh the list.
    const auto find = [&browser] (bool isUser, const juce::String& name) -> const velk::PresetBrowser::Item*
    {
        for (const auto& item : browser->getList().getAllItems())
            if (item.isUser == isUser && item.name == name)
                return &item;
        return nullptr;
    };

    // With keep-open on, a click loads and the browser stays.
    editor->setKeepPresetListOpen (true);
    const auto factoryName = kalvex::factoryPresets()[3].name;
    ASSERT_NE (find (false, factoryName), nullptr);
    browser->activate (*find (false, factoryName));
    pump();
    EXPECT_EQ (platform().presetName(), factoryName);
    EXPECT_EQ (platform().presetBank(), 0);
    // Checked before the plain pointer is used again: had the click closed the browser, it would
    // no longer be valid.
    ASSERT_EQ (editor->getPresetBrowser(), browser);

    ASSERT_NE (find (true, "Warm"), nullptr);
    browser->activate (*find (true, "Warm"));
    pump();
    EXPECT_EQ (platform().presetName(), "Warm");
    EXPECT_EQ (platform().presetBank(), 1);
    EXPECT_FLOAT_EQ (plain ("a50"), 1.0f);

    // SAVE AS from the browser: the card over it, and the new preset listed after the save.
    auto menu = browser->rowMenu (*find (true, "Warm"));
    EXPECT_EQ (card(), nullptr);
    // Runs the edit row's action directly, without showing the menu, and matches it by how its
    // text begins.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text.startsWith ("Edit category"))
            it.getItem().action();
    pump();
    ASSERT_NE (card(), nullptr) << "the browser's edit request opens the edit card";
    EXPECT_TRUE (card()->getNameBox().isReadOnly());
    card()->getDescriptionBox().setText ("edited in the list", false);
    card()->commit();
    pump();
    ASSERT_NE (find (true, "Warm"), nullptr);
    EXPECT_EQ (find (true, "Warm")->description, "edited in the list") << "refreshed after the edit";

    // The browser is still open underneath, so the new row must appear without it being opened
    // again.
    editor->showSaveAs();
    saveCardAs ("Fresh");
    EXPECT_NE (find (true, "Fresh"), nullptr) << "refreshed after the save";

    // Saving a file into the presets folder lists it too.
    chosen = velk::presets::presetsFolder().getChildFile ("From File");
    editor->savePresetFile();
    pump();
    EXPECT_NE (find (true, "From File"), nullptr);

    // With keep-open off, a click loads and closes the browser (deferred).
    editor->setKeepPresetListOpen (false);
    browser->activate (*find (false, factoryName));
    // The browser is still running activate() at this point, so deleting it here would pull it
    // away under its own call.
    EXPECT_EQ (editor->getPresetBrowser(), browser) << "not closed inside its own callback";
    pump();
    // From here on the browser pointer, and find(), which reads through it, must not be used any
    // more.
    EXPECT_EQ (editor->getPresetBrowser(), nullptr);
    EXPECT_EQ (editor->getOverlay(), nullptr);

    // The top bar's name toggles it.
    editor->getTopBar().onPresetName();
    ASSERT_NE (editor->getPresetBrowser(), nullptr);
    // This request comes from the top bar and not from inside the browser, so it closes at once
    // and no pump() is needed before the check.
    editor->getTopBar().onPresetName();
    EXPECT_EQ (editor->getPresetBrowser(), nullptr);
}
} // namespace
} // namespace kalvex::test
