// The preset adapter with a real processor and real preset files in the test's
// temporary presets folder: the list, the summaries and chips, and the callbacks
// that reach the library, the settings and the platform.

#include "core/KalvexProcessor.h"
#include "core/factory/FactoryPresets.h"
#include "core/presets/Presets.h"
#include "core/settings/Settings.h"
#include "ui/look/Theme.h"
#include "ui/presets/PresetAdapter.h"

#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace presets = velk::presets;
namespace keys = velk::settings::keys;

namespace
{
using Item = velk::PresetBrowser::Item;
using vindral::ui::PresetEntry;

// The extension is joined to the whole name rather than swapped in, so a name that holds a dot
// survives: "Bright.Lead" becomes "Bright.Lead.kalvex", not "Bright.kalvex".
juce::File presetFile (const juce::String& name)
{
    return presets::presetsFolder().getChildFile (name + ".kalvex");
}

// The name stored inside is the same for each file written here, so a listed name that matches the
// file can only have come from the file name. The ASSERT leaves this helper alone: after a failed
// write the calling test runs on.
void writePreset (const juce::File& file, const juce::String& category, std::initializer_list<std::pair<const char*, double>> values = {},
                  const juce::String& description = {}, const juce::StringArray& tags = {})
{
    presets::Preset p;
    p.name = "stored name";
    p.meta.category = category;
    p.meta.description = description;
    p.meta.tags = tags;
    for (const auto& [id, v] : values)
        p.values.set (id, v);
    presets::presetsFolder().createDirectory();
    ASSERT_TRUE (presets::writePresetFile (file, p)) << file.getFullPathName();
}

// Needs XDG_DATA_HOME to be set in the environment, and the tests write to and delete below it.
// The parent of the returned folder is the trash itself, which SetUp removes and one test replaces
// with a plain file.
juce::File trashFiles()
{
    return juce::File (juce::String::fromUTF8 (std::getenv ("XDG_DATA_HOME"))).getChildFile ("Trash").getChildFile ("files");
}

class AdapterTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so the processor and its identity start
    // fresh; only what lives on disk and in the settings has to be reset by hand. The processor is
    // already constructed when this runs.
    void SetUp() override
    {
        // Tests in one process share the folders: start each from nothing.
        presets::presetsFolder().deleteRecursively();
        // Removes the whole trash, not just its "files" folder. This also clears the plain file
        // that DeleteSaysWhenTheTrashCannotBeUsed leaves in its place, which would otherwise make
        // later deletes permanent.
        trashFiles().getParentDirectory().deleteRecursively();
        for (auto* key : { keys::favourites, keys::recentPresets, keys::hiddenPresets })
            presets::writeList (key, {});
        presets::setShowHidden (false);
    }

    // Collects again at each call, so a test sees the folder as it is at that moment. The
    // parameter tree supplies the values that a preset does not store itself.
    std::vector<PresetEntry> collect() { return vindral::ui::collectPresets (processor.getParameterTree()); }

    // Keeps the order of collect(), so the fixed positions the tests use, such as [0] for "Lead"
    // and [1] for "Pad", depend on the sorting by name.
    std::vector<PresetEntry> userEntries()
    {
        std::vector<PresetEntry> result;
        for (auto& e : collect())
            if (e.isUser)
                result.push_back (e);
        return result;
    }

    vindral::Platform& platform() { return processor.getPlatform(); }

    // Carries no index, category or values: rename and delete have to find the preset by its name
    // alone.
    static Item userItem (const juce::String& name)
    {
        Item item;
        item.isUser = true;
        item.name = name;
        return item;
    }

    KalvexProcessor processor;
};

TEST_F (AdapterTest, FactoryRowsFirstThenReadableUserFiles)
{
    // The tags are given with a capital and a leading "#" to show that they come back normalised:
    // "Air" is read as "air" and "#lead" as "lead".
    writePreset (presetFile ("Bright.Lead"), "Vocals", { { "a12k", 3.0 } }, "Shine", { "Air", "#lead" });
    writePreset (presetFile ("b second"), "User");
    presets::presetsFolder().getChildFile ("Broken.kalvex").replaceWithText ("<not a preset");
    // A folder with the preset extension must not be taken for a preset, nor must the text file
    // below it, which has another extension.
    presets::presetsFolder().getChildFile ("Folder.kalvex").createDirectory();
    presets::presetsFolder().getChildFile ("notes.txt").replaceWithText ("hello");
    // The capital C tells the two orders apart: by plain character codes "C third" would come
    // before "b second", but with case ignored it comes last.
    writePreset (presetFile ("C third"), "Drums");

    const auto entries = collect();
    const auto& factory = kalvex::factoryPresets();
    // Three of the six things placed in the folder count: "b second", "Bright.Lead" and "C third".
    // This has to be an ASSERT, as the code below indexes the rows up to factory.size() + 2.
    ASSERT_EQ (entries.size(), factory.size() + 3);

    for (size_t i = 0; i < factory.size(); ++i)
    {
        const auto& e = entries[i];
        EXPECT_FALSE (e.isUser);
        // The index of a factory row is its position in the factory table, while user rows count
        // from 0 again in the file list.
        EXPECT_EQ (e.index, (int) i);
        EXPECT_EQ (e.name, factory[i].name);
        EXPECT_EQ (e.category, factory[i].category);
        EXPECT_EQ (e.tags, factory[i].tags);
        EXPECT_FALSE (e.hidden);
    }
    EXPECT_EQ (entries[0].name, "Init");

    // The file list is "b second", "Bright.Lead", "Broken", "C third" (natural order,
    // case ignored); the broken file is skipped and its index not reused.
    const PresetEntry* user = &entries[factory.size()];
    EXPECT_EQ (user[0].name, "b second");
    EXPECT_EQ (user[0].index, 0);
    EXPECT_EQ (user[1].name, "Bright.Lead") << "named after its file, not the name stored inside";
    EXPECT_EQ (user[1].index, 1);
    EXPECT_EQ (user[1].category, "Vocals");
    EXPECT_EQ (user[1].description, "Shine");
    EXPECT_EQ (user[1].tags, juce::StringArray ({ "air", "lead" }));
    // An order of -1 marks a row that is not a quick start preset; HiddenAndQuickStartRows checks
    // the rows that have a position.
    EXPECT_EQ (user[1].order, -1);
    EXPECT_EQ (user[2].name, "C third");
    EXPECT_EQ (user[2].index, 3);

    // Every stored parameter is there: the file's value, else the default.
    const auto stored = presets::captureValues (processor.getParameterTree());
    // Holds for factory and user rows alike, so a consumer can read any stored parameter without
    // knowing which ones the preset named.
    for (const auto& e : entries)
        EXPECT_EQ (e.values.size(), stored.size()) << e.name;
    // The fallback of -99 is a value none of these parameters is expected to have, so a missing
    // entry would show. "a12k" comes from the file, "mix" was not written and has the default 100,
    // and an unknown id gives the fallback back.
    EXPECT_DOUBLE_EQ (user[1].value ("a12k", -99.0), 3.0);
    EXPECT_DOUBLE_EQ (user[1].value ("mix", -99.0), 100.0);
    EXPECT_DOUBLE_EQ (user[1].value ("nothing", -99.0), -99.0);
}

TEST_F (AdapterTest, HiddenAndQuickStartRows)
{
    const auto& factory = kalvex::factoryPresets();
    const auto hiddenName = factory[5].name;
    // Hiding goes by name, not by index, and is kept in the settings; SetUp clears it for the next
    // test.
    presets::setHidden (hiddenName, true);

    // Returns a pointer into the given list, so the list must outlive it. That is why the result
    // of collect() is kept in "shown" below, while the call on a temporary is only compared with
    // null.
    auto find = [] (const std::vector<PresetEntry>& list, const juce::String& name) -> const PresetEntry*
    {
        for (const auto& e : list)
            if (! e.isUser && e.name == name)
                return &e;
        return nullptr;
    };

    EXPECT_EQ (find (collect(), hiddenName), nullptr) << "hidden presets are left out";

    presets::setShowHidden (true);
    const auto shown = collect();
    ASSERT_NE (find (shown, hiddenName), nullptr);
    EXPECT_TRUE (find (shown, hiddenName)->hidden);
    // Hiding leaves the index alone: it is still the table position 5, whether or not hidden rows
    // are being listed.
    EXPECT_EQ (find (shown, hiddenName)->index, 5);
    EXPECT_FALSE (find (shown, factory[6].name)->hidden);

    const auto& quick = kalvex::quickStartPresets();
    ASSERT_FALSE (quick.empty());
    // The order of a quick start row is its position in the quick start table, which is separate
    // from its index in the factory table.
    for (size_t i = 0; i < quick.size(); ++i)
        EXPECT_EQ (find (shown, quick[i].name)->order, (int) i) << quick[i].name;
    EXPECT_EQ (find (shown, "Init")->order, -1);
}

TEST_F (AdapterTest, SummariesAndChips)
{
    // Each case names only the parameters it sets; the summary has to supply the defaults for the
    // rest, so the empty case reads "FLAT" and "CLEAN".
    struct Case { std::vector<std::pair<const char*, double>> values; const char* summary; const char* chip; };
    // Bands show one decimal and vanish when they round to zero: 0.04 is flat, but 0.05f widened
    // to double lies just above 0.05 and gives +0.1. "FLAT" stands in when no band shows. Drive is
    // judged before rounding, so 0.49 is left out while 0.5 shows as "+0". Choices round and are
    // then limited to their range: a preamp of 0.5 gives 0 (OFF), 1.5 gives 2 (IRON) and 7 is held
    // at IRON.
    const Case cases[] = {
        { {}, "FLAT", "CLEAN" },
        { { { "a50", 0.04 }, { "a12k", -0.04 } }, "FLAT", "CLEAN" },
        { { { "a50", (double) 0.05f } }, "50 +0.1", "CLEAN" },
        { { { "a130", 2.5 }, { "a5k", -1.0 }, { "hpf", 2 }, { "stereo", 2 }, { "drive", 3 }, { "mix", 80 } },
          "130 +2.5 \xc2\xb7 5k -1.0 \xc2\xb7 HPF 40 \xc2\xb7 M/S \xc2\xb7 DRIVE +3 \xc2\xb7 MIX 80%", "CLEAN" },
        { { { "a320", 1 }, { "a800", -2 }, { "a2k", 3 }, { "a12k", 12 } }, "320 +1.0 \xc2\xb7 800 -2.0 \xc2\xb7 2k +3.0 \xc2\xb7 12k +12.0", "CLEAN" },
        { { { "hpf", 1 }, { "lpf", 1 } }, "FLAT \xc2\xb7 HPF 20 \xc2\xb7 LPF 20k", "CLEAN" },
        { { { "hpf", 3 }, { "lpf", 2 } }, "FLAT \xc2\xb7 HPF 80 \xc2\xb7 LPF 14k", "CLEAN" },
        { { { "hpf", 7 }, { "lpf", 3 } }, "FLAT \xc2\xb7 HPF 160 \xc2\xb7 LPF 9k", "CLEAN" },
        { { { "lpf", 4 }, { "range", 1 }, { "stereo", 1 } }, "FLAT \xc2\xb7 LPF 6k \xc2\xb7 RANGE 4 \xc2\xb7 L/R", "CLEAN" },
        { { { "drive", 0.5 } }, "FLAT \xc2\xb7 DRIVE +0", "CLEAN" },
        { { { "drive", -2.6 } }, "FLAT \xc2\xb7 DRIVE -3", "CLEAN" },
        // Halves go to the even neighbour: 99.5 gives the default 100, 98.5 gives 98, 50.5 gives 50.
        { { { "drive", 0.49 }, { "focus", 50.5 }, { "mix", 99.5 } }, "FLAT", "CLEAN" },
        { { { "mix", 98.5 } }, "FLAT \xc2\xb7 MIX 98%", "CLEAN" },
        { { { "focus", 72 }, { "autoGain", 1 } }, "FLAT \xc2\xb7 FOCUS 72 \xc2\xb7 AUTO", "CLEAN" },
        { { { "preamp", 1.5 } }, "FLAT", "IRON" },
        { { { "preamp", 0.5 } }, "FLAT", "OFF" },
        { { { "preamp", 2 } }, "FLAT", "IRON" },
        { { { "preamp", 0 } }, "FLAT", "OFF" },
        { { { "preamp", 7 } }, "FLAT", "IRON" },
    };

    for (const auto& c : cases)
    {
        PresetEntry e;
        for (const auto& [id, v] : c.values)
            e.values.set (id, v);

        // The expected text holds UTF-8 bytes, and juce::String takes a plain char pointer as
        // ASCII, so the encoding has to be stated here.
        const auto expected = juce::String (juce::CharPointer_UTF8 (c.summary));
        const auto item = vindral::ui::toBrowserItem (e);
        EXPECT_EQ (vindral::ui::presetSummary (e), expected);
        EXPECT_EQ (item.summary, expected);
        EXPECT_EQ (item.chip, c.chip) << expected;
    }

    // The last entry shows that an empty chip text gets the same colours as "CLEAN", so the lookup
    // has an answer for text it does not know.
    struct Look { const char* chip; juce::Colour fill, text; };
    for (const auto& l : { Look { "OFF", velk::theme::moss, velk::theme::foam }, Look { "IRON", velk::theme::brick, velk::theme::blush },
                           Look { "CLEAN", velk::theme::sage, velk::theme::pine }, Look { "", velk::theme::sage, velk::theme::pine } })
    {
        const auto look = vindral::ui::preampChipLook (l.chip);
        EXPECT_EQ (look.fill, l.fill) << l.chip;
        EXPECT_EQ (look.text, l.text) << l.chip;
    }
}

TEST_F (AdapterTest, EveryFactoryRowGetsItsSummaryAndChipFromItsOwnValues)
{
    // A hidden row shown as well, so the browser lists every row of the table.
    const auto& factory = kalvex::factoryPresets();
    presets::setHidden (factory[7].name, true);
    presets::setShowHidden (true);

    const auto items = vindral::ui::presetCallbacks (processor).items();
    // SetUp emptied the presets folder, so there are no user rows and items[i] lines up with
    // factory[i]. The ASSERT guards the indexing in the loop.
    ASSERT_EQ (items.size(), factory.size());

    for (size_t i = 0; i < factory.size(); ++i)
    {
        const auto& row = factory[i];

        // The row's own values alone: what it does not name takes the summary's
        // defaults, which must be the parameters' own.
        PresetEntry own;
        own.values = presets::valuesFromFactoryRow (row);
        // A row that does not name the preamp gets 1, which is the middle entry of the OFF, CLEAN,
        // IRON array below, so "CLEAN" is expected for it.
        const auto preamp = juce::roundToInt (own.value ("preamp", 1.0));

        EXPECT_EQ (items[i].name, row.name) << i;
        EXPECT_EQ (items[i].index, (int) i) << row.name;
        EXPECT_EQ (items[i].summary, vindral::ui::presetSummary (own)) << row.name;
        EXPECT_EQ (items[i].chip, juce::StringArray ({ "OFF", "CLEAN", "IRON" })[preamp]) << row.name;
    }

    // Three rows read by hand.
    const auto item = [&items] (const juce::String& name)
    {
        // Returns a copy. A name that is not listed records a failure and gives an empty item, so
        // the comparisons after it fail too instead of stopping the test.
        for (const auto& i : items)
            if (i.name == name)
                return i;
        ADD_FAILURE() << name << " is not listed";
        return Item {};
    };
    const auto dot = juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));

    EXPECT_EQ (item ("Init").summary, "FLAT");
    EXPECT_EQ (item ("Init").chip, "CLEAN");
    // Bands come first, from low to high, and then the filters. Everything at its default is left
    // out, which is why "MIX" and "FOCUS" do not appear.
    EXPECT_EQ (item ("Vocal Air").summary, "320 -1.5" + dot + "5k +1.5" + dot + "12k +4.0" + dot + "HPF 80");
    EXPECT_EQ (item ("Lead Vocal Iron").summary,
               "320 -1.0" + dot + "2k +2.0" + dot + "12k +3.0" + dot + "HPF 80" + dot + "DRIVE +4" + dot + "AUTO");
    EXPECT_EQ (item ("Lead Vocal Iron").chip, "IRON");
}

TEST_F (AdapterTest, TheListFollowsTheFolderAtOnce)
{
    writePreset (presetFile ("Pad"), "User", { { "a50", 1.0 } });
    writePreset (presetFile ("Lead"), "User");
    ASSERT_EQ (userEntries().size(), 2u);

    // Rewritten (same size), edited in place, added and removed: each shows at the next read.
    writePreset (presetFile ("Pad"), "User", { { "a50", 2.0 } });
    EXPECT_DOUBLE_EQ (userEntries()[1].value ("a50", 0.0), 2.0);

    {
        // Checked first because replace() on text without this attribute would change nothing, and
        // the later check would then fail for a misleading reason.
        auto text = presetFile ("Lead").loadFileAsString();
        ASSERT_TRUE (text.contains ("presetCategory=\"User\""));
        // A JUCE output stream opens an existing file at its end, so it is moved to the start and
        // truncated to write over the same file. "User" and "Bass" have the same length, so the
        // file size gives no hint of the change. The braces close the stream, and so flush it,
        // before the list is read.
        juce::FileOutputStream out (presetFile ("Lead"));
        out.setPosition (0);
        out.truncate();
        out.writeText (text.replace ("presetCategory=\"User\"", "presetCategory=\"Bass\""), false, false, nullptr);
    }
    EXPECT_EQ (userEntries()[0].category, "Bass");

    writePreset (presetFile ("Another"), "Drums");
    presetFile ("Pad").deleteFile();
    const auto now = userEntries();
    ASSERT_EQ (now.size(), 2u);
    EXPECT_EQ (now[0].name, "Another");
    EXPECT_EQ (now[1].name, "Lead");

    // Only "Another" is left in the list; the damaged file is still in the folder.
    presetFile ("Lead").replaceWithText ("<broken");
    ASSERT_EQ (userEntries().size(), 1u) << "a file that became unreadable drops out";
}

TEST_F (AdapterTest, ListsAndCurrentKey)
{
    auto c = vindral::ui::presetCallbacks (processor);
    EXPECT_EQ (c.extraCategories, kalvex::factoryCategories());
    EXPECT_TRUE (c.showQuickStart);
    EXPECT_EQ (c.extraColumnTitle, "PREAMP");
    // Each of these is an empty std::function, so the whole expression is false; setting any one
    // of them in presetCallbacks would make it true.
    EXPECT_FALSE (c.load || c.saveAs || c.editMeta || c.close || c.getKeepOpen || c.setKeepOpen) << "the editor fills these";

    // The blank entry and the second "U:a" are dropped and the others keep their order. A key is
    // "U:" or "F:" followed by the name, for user and factory presets.
    c.setFavourites ({ "U:a", "", "F:b", "U:a", "F:c" });
    EXPECT_EQ (presets::favourites(), juce::StringArray ({ "U:a", "F:b", "F:c" }));
    EXPECT_EQ (c.getFavourites(), juce::StringArray ({ "U:a", "F:b", "F:c" }));

    // The first argument says whether it is a user preset. The newest entry is listed first, so
    // "Mine", added last, leads.
    presets::addRecent (false, "Vocal Air");
    presets::addRecent (true, "Mine");
    EXPECT_EQ (c.getRecent(), juce::StringArray ({ "U:Mine", "F:Vocal Air" }));

    Item factory;
    factory.name = kalvex::factoryPresets()[4].name;
    c.setHidden (factory, true);
    EXPECT_TRUE (presets::hiddenPresets().contains (factory.name));
    c.setHidden (factory, false);
    EXPECT_FALSE (presets::hiddenPresets().contains (factory.name));

    EXPECT_EQ (c.currentKey(), "F:Init");
    // The second field of the identity is the bank. Bank 1 gives a "U:" key and bank 2, a file
    // preset, gives an empty key; the fresh processor above starts on the factory preset "Init".
    platform().setIdentity ({ "Pad", 1, 0 }, false);
    EXPECT_EQ (c.currentKey(), "U:Pad");
    platform().setIdentity ({ "Some file", 2, 0 }, false);
    EXPECT_EQ (c.currentKey(), "") << "a preset file outside the folder is no row of the list";
}

TEST_F (AdapterTest, DeleteMovesToTheTrashAndTheLoadedPresetBecomesAFile)
{
    using Result = velk::PresetBrowser::DeleteResult;
    auto c = vindral::ui::presetCallbacks (processor);

    writePreset (presetFile ("Loaded"), "User");
    writePreset (presetFile ("Other"), "User");
    // Loading sets the identity to bank 1, which is the state the two deletes are compared
    // against.
    ASSERT_TRUE (platform().loadUserPreset ("Loaded"));
    ASSERT_EQ (platform().identity().bank, 1);

    // Another preset: the identity is set again, unchanged.
    EXPECT_EQ (c.deletePreset (userItem ("Other")), Result::movedToTrash);
    EXPECT_FALSE (presetFile ("Other").exists());
    EXPECT_TRUE (trashFiles().getChildFile ("Other.kalvex").existsAsFile());
    EXPECT_EQ (platform().identity().name, "Loaded");
    EXPECT_EQ (platform().identity().bank, 1);

    // The loaded one: its settings stay, as a file preset.
    EXPECT_EQ (c.deletePreset (userItem ("Loaded")), Result::movedToTrash);
    EXPECT_EQ (platform().identity().name, "Loaded");
    // The bank goes from 1 to 2 while the name stays. The key turns empty with it, so the browser
    // no longer looks for a row that has gone.
    EXPECT_EQ (platform().identity().bank, 2);
    EXPECT_EQ (c.currentKey(), "");

    EXPECT_EQ (c.deletePreset (userItem ("Loaded")), Result::failed) << "gone already";
}

TEST_F (AdapterTest, DeleteSaysWhenTheTrashCannotBeUsed)
{
    using Result = velk::PresetBrowser::DeleteResult;
    auto c = vindral::ui::presetCallbacks (processor);

    // A file where the trash folder should be: nothing can go to the trash.
    trashFiles().getParentDirectory().getParentDirectory().createDirectory();
    // The data folder has to exist before a plain file named "Trash" can be written into it, hence
    // the createDirectory above. With that file in the way, no "files" folder can be made below
    // it.
    ASSERT_TRUE (trashFiles().getParentDirectory().replaceWithText ("not a folder"));

    writePreset (presetFile ("Doomed"), "User");
    EXPECT_EQ (c.deletePreset (userItem ("Doomed")), Result::deletedPermanently);
    EXPECT_FALSE (presetFile ("Doomed").exists());
}

TEST_F (AdapterTest, NamesTheLibraryRefusesChangeNothing)
{
    using Result = velk::PresetBrowser::DeleteResult;
    auto c = vindral::ui::presetCallbacks (processor);

    // File names the library takes for no preset name: a backslash (a plain character
    // to Linux, a separator elsewhere) or a control character.
    for (const auto* fileName : { "Back\\slash.kalvex", "Tab\tStop.kalvex" })
    {
        const auto file = presets::presetsFolder().getChildFile (fileName);
        writePreset (file, "User");
        // Keeps the content so that the checks below can tell an untouched file from one that was
        // rewritten under the same name.
        const auto bytes = file.loadFileAsString();

        const auto entries = userEntries();
        ASSERT_EQ (entries.size(), 1u) << fileName << ": listed";
        // The name is taken from the list, as the browser would do it, rather than built from the
        // file name here.
        const auto name = entries[0].name;

        // An empty string is how renamePreset reports a refusal; on success it returns the name
        // the file really got.
        EXPECT_EQ (c.renamePreset (userItem (name), "Fine Name"), "") << fileName;
        EXPECT_EQ (c.deletePreset (userItem (name)), Result::failed) << fileName;

        EXPECT_TRUE (file.existsAsFile()) << fileName;
        EXPECT_EQ (file.loadFileAsString(), bytes);
        EXPECT_FALSE (presetFile ("Fine Name").exists());
        EXPECT_FALSE (trashFiles().exists());
        // Clears the folder for the next round, where exactly one user entry is expected again.
        file.deleteFile();
    }
}

TEST_F (AdapterTest, PresetsPlacedByHandAreRenamedAndDeletedUnderTheirOwnNames)
{
    using Result = velk::PresetBrowser::DeleteResult;
    auto c = vindral::ui::presetCallbacks (processor);

    // Legal file names that are not in the form the library gives new presets.
    for (const auto* name : { "Kick, Snare", "Odd.", "  Lead" })
    {
        SCOPED_TRACE (name);
        writePreset (presetFile (name), "User");

        const auto entries = userEntries();
        ASSERT_EQ (entries.size(), 1u);
        // The name is listed exactly as the file has it: "Odd." comes from "Odd..kalvex" and the
        // two leading blanks of "  Lead" are kept. Rename and delete must look it up in this form,
        // without tidying it first.
        EXPECT_EQ (entries[0].name, name);

        EXPECT_EQ (c.renamePreset (userItem (name), "Fine Name"), "Fine Name");
        EXPECT_FALSE (presetFile (name).exists());
        ASSERT_TRUE (presetFile ("Fine Name").existsAsFile());

        // Moves the file back to its odd name so that the delete is tried on that name too, not on
        // the tidy one.
        ASSERT_TRUE (presetFile ("Fine Name").moveFileTo (presetFile (name)));
        // Either a move to the trash or a permanent delete will do here; what matters is that the
        // file was found.
        EXPECT_NE (c.deletePreset (userItem (name)), Result::failed);
        EXPECT_FALSE (presetFile (name).exists());
        EXPECT_TRUE (userEntries().empty());
    }
}

TEST_F (AdapterTest, ADamagedFileIsLeftOutOfTheListAndANameBeyondAsciiIsIn)
{
    // The literal is split before "e" because a hex escape takes in all hex digits that follow:
    // without the break, the compiler would read the "e" as part of the last escape.
    const auto name = juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f" "e \xe2\x80\x93 \xe4\xbd\x8e\xe9\x9f\xb3");
    writePreset (presetFile (name), "Bass");

    // Text on which JUCE's XML parser would never return.
    const auto damaged = std::string ("<KALVEXPRESET a50=\"1.0\" presetName=\"[") + "\xa6\xbb\x90";
    // Written as raw bytes, so that they reach the disk exactly as given and do not pass through a
    // juce::String.
    ASSERT_TRUE (presetFile ("Damaged").replaceWithData (damaged.data(), damaged.size()));

    std::vector<PresetEntry> entries;
    {
        // The limit covers the listing alone and ends with the braces; "entries" is declared
        // outside them so that it can be checked afterwards.
        const kalvex::test::TimeLimit limit (std::chrono::seconds (20), "listing a damaged preset file");
        entries = userEntries();
    }

    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].name, name);
    EXPECT_EQ (entries[0].category, "Bass");
    // Loading by name has to refuse the file as well, as it can be asked for a preset that the
    // list does not show.
    EXPECT_FALSE (platform().loadUserPreset ("Damaged"));
}

TEST_F (AdapterTest, RenameGivesTheFinalName)
{
    auto c = vindral::ui::presetCallbacks (processor);
    writePreset (presetFile ("Old"), "User");
    writePreset (presetFile ("Taken"), "User");
    // "Old" is made the loaded preset so that the last check can see its identity change along
    // with the file.
    ASSERT_TRUE (platform().loadUserPreset ("Old"));

    EXPECT_EQ (c.renamePreset (userItem ("Old"), "Taken"), "") << "never replaces another preset";
    EXPECT_TRUE (presetFile ("Old").existsAsFile());

    // The returned name is the cleaned one: the colon and the question mark are dropped and the
    // outer blanks trimmed. A caller must go on with this result and not with the text it passed
    // in.
    EXPECT_EQ (c.renamePreset (userItem ("Old"), "  New: Name? "), "New Name");
    EXPECT_FALSE (presetFile ("Old").exists());
    EXPECT_TRUE (presetFile ("New Name").existsAsFile());
    EXPECT_EQ (platform().identity().name, "New Name") << "the loaded preset follows";
}
} // namespace
