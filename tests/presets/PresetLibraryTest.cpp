// The user preset library: saving, updating, renaming, deleting and the preset lists.

#include "core/factory/FactoryPresets.h"
#include "core/presets/Presets.h"
#include "core/settings/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace presets = velk::presets;
namespace keys = velk::settings::keys;

namespace
{
// The metadata is the same for every preset and only a50 varies. The tests use that number as a
// mark to tell which save a file on disk came from.
presets::Preset makePreset (const juce::String& name, double a50 = 1.0)
{
    presets::Preset preset;
    preset.name = name;
    preset.meta.category = "Mine";
    preset.meta.tags = { "warm" };
    preset.meta.description = "Made in a test.";
    preset.values.set ("a50", a50);
    return preset;
}

juce::File presetFile (const juce::String& name)
{
    return presets::presetsFolder().getChildFile (name + ".kalvex");
}

// Saves without permission to overwrite, so a name already taken fails the test here. The returned
// name may differ from the one passed in: "Café #1%" comes back as "Café 1%".
juce::String save (const juce::String& name, double a50 = 1.0)
{
    juce::String savedName;
    EXPECT_EQ (presets::saveUserPreset (makePreset (name, a50), false, savedName), presets::saved) << name;
    return savedName;
}

// An unreadable file gives a text that no test uses as a name, so the comparison fails with a
// clear message instead of dereferencing an empty optional.
juce::String storedName (const juce::File& file)
{
    const auto preset = presets::readPresetFile (file);
    return preset.has_value() ? preset->name : "<unreadable>";
}

// The fallback -99 lies outside the range of a50 and is never saved by these tests, so it cannot
// pass for a stored value.
double storedA50 (const juce::File& file)
{
    const auto preset = presets::readPresetFile (file);
    return preset.has_value() ? (double) preset->values["a50"] : -99.0;
}

// Follows the desktop trash layout, where the trash lies in the user's data folder. XDG_DATA_HOME
// has to be set for the test run.
juce::File trashFolder()
{
    return juce::File (juce::String::fromUTF8 (std::getenv ("XDG_DATA_HOME"))).getChildFile ("Trash");
}
} // namespace

//==============================================================================
TEST (PresetLibrary, SaveResultCodes)
{
    juce::String savedName;

    // Removing ":" and "?" and trimming the ends turns this name into "Warm Pad". The caller
    // learns the final name through savedName, and the preset inside the file takes it too.
    EXPECT_EQ (presets::saveUserPreset (makePreset ("  Warm: Pad? ", 1.0), false, savedName), presets::saved);
    EXPECT_EQ (savedName, "Warm Pad");
    EXPECT_EQ (storedName (presetFile ("Warm Pad")), "Warm Pad") << "the file holds the file name";

    // A marker value, to show that a refused save leaves the caller's variable alone.
    savedName = "untouched";
    // Without the overwrite flag an existing preset wins: a50 stays at 1.0 below. The same call
    // with the flag set then replaces it with 2.0.
    EXPECT_EQ (presets::saveUserPreset (makePreset ("Warm Pad", 2.0), false, savedName), presets::nameExists);
    EXPECT_EQ (savedName, "untouched");
    EXPECT_DOUBLE_EQ (storedA50 (presetFile ("Warm Pad")), 1.0);

    EXPECT_EQ (presets::saveUserPreset (makePreset ("Warm Pad", 2.0), true, savedName), presets::saved);
    EXPECT_DOUBLE_EQ (storedA50 (presetFile ("Warm Pad")), 2.0);

    // Overwriting is allowed for these, so a name clash cannot be the reason for the refusal. Some
    // become empty once tidied, and "nul" and "Com1" are reserved device names whatever their
    // case.
    const juce::String unusable[] { "", "   ", "...", "nul", "Com1", "\"?*" };
    for (const auto& name : unusable)
        EXPECT_EQ (presets::saveUserPreset (makePreset (name), true, savedName), presets::unusableName) << name;

    // A name too long for a file name is shortened to fit, at a character boundary.
    const auto low = juce::String::fromUTF8 ("\xe4\xbd\x8e"); // three bytes
    // Ninety characters are 270 bytes. Cut to at most 235 bytes, 78 whole characters remain, which
    // is 234 bytes.
    EXPECT_EQ (presets::saveUserPreset (makePreset (juce::String::repeatedString (low, 90)), false, savedName), presets::saved);
    EXPECT_EQ (savedName, juce::String::repeatedString (low, 78));
    EXPECT_TRUE (presetFile (savedName).existsAsFile());

    // 248 bytes and the extension would make exactly 255 and just fit a file name, but a new
    // preset is still cut to 117 characters, or 234 bytes, to leave room for the temporary file it
    // is written through.
    const auto twoByte = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 124);
    EXPECT_EQ (presets::saveUserPreset (makePreset (twoByte), false, savedName), presets::saved);
    EXPECT_EQ (savedName, twoByte.substring (0, 117));
}

TEST (PresetLibrary, PresetsPlacedByHandAreUsableUnderTheirOwnNames)
{
    // Legal file names that are not in the safe form new presets get.
    const juce::String names[] { "Kick #1", "Bass, warm", "  Lead", "Pad.", "Tom; floor", "a:b", "CON",
                                 "~home", juce::String::fromUTF8 ("Caf\xc3\xa9 \"Noir\"") };

    ASSERT_TRUE (presets::presetsFolder().createDirectory());

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        // The path is joined as text because getChildFile takes a name starting with "~", such as
        // "~home", for an absolute path.
        const auto file = presets::presetsFolder().getFullPathName() + "/" + name + ".kalvex";
        ASSERT_TRUE (presets::writePresetFile (juce::File (file), makePreset (name, 3.0)));

        // An ASSERT, since every later step of the round finds the preset by this name.
        ASSERT_EQ (presets::userPresetFile (name), juce::File (file));
        EXPECT_TRUE (presets::listUserPresetFiles().contains (juce::File (file)));
        EXPECT_DOUBLE_EQ (storedA50 (presets::userPresetFile (name)), 3.0);

        // Saved over under its own name, not a safe form of it.
        juce::String savedName;
        // This result shows that the name was matched as it stands. Had "Kick #1" been tidied to
        // "Kick 1" first, no such file would exist and the save would have gone through as a new
        // preset.
        EXPECT_EQ (presets::saveUserPreset (makePreset (name, 4.0), false, savedName), presets::nameExists);
        EXPECT_EQ (presets::saveUserPreset (makePreset (name, 4.0), true, savedName), presets::saved);
        EXPECT_EQ (savedName, name);
        EXPECT_DOUBLE_EQ (storedA50 (juce::File (file)), 4.0);

        EXPECT_TRUE (presets::updateMetadata (name, { "Drums", { "new" }, "Edited." }));
        EXPECT_EQ (presets::readPresetFile (juce::File (file))->meta.category, "Drums");

        // Puts the preset in the recent list so that the rename has an entry to carry along,
        // checked below as "U:Renamed".
        presets::addRecent (true, name);
        const auto renamed = presets::renameUserPreset (name, "Renamed");
        EXPECT_EQ (renamed, "Renamed");
        EXPECT_FALSE (juce::File (file).exists());
        EXPECT_EQ (presets::recentPresets()[0], "U:Renamed");

        ASSERT_TRUE (presets::renameUserPreset ("Renamed", "Renamed").isNotEmpty());
        // Moves the file back by hand, because renameUserPreset would give it a safe name. The
        // deletion after it can then be tried on the original name.
        ASSERT_TRUE (juce::File (presetFile ("Renamed")).moveFileTo (juce::File (file)));
        EXPECT_TRUE (presets::deleteUserPreset (name));
        EXPECT_FALSE (juce::File (file).exists());
    }

    // Each round must end with its file gone from the folder. Deleted presets go to the trash,
    // which lies elsewhere and does not count here.
    EXPECT_EQ (presets::presetsFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (PresetLibrary, SaveGivesCode3WhenThePresetsFolderCannotBeMade)
{
    // A plain file where the folder should be: creating the folder fails.
    ASSERT_TRUE (presets::presetsFolder().getParentDirectory().createDirectory());
    // With a file at this path the folder can be neither found nor created, which makes the save
    // fail for any user, even the super-user.
    ASSERT_TRUE (presets::presetsFolder().replaceWithText ("in the way"));

    juce::String savedName;
    EXPECT_EQ (presets::saveUserPreset (makePreset ("Anything"), false, savedName), presets::writeFailed);
    EXPECT_TRUE (savedName.isEmpty());
}

TEST (PresetLibrary, SaveGivesCode3ForAReadOnlyFolder)
{
    // The super-user may write to a folder regardless of its mode, so the save would succeed and
    // the test would fail for no good reason.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";

    const auto folder = presets::presetsFolder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.setReadOnly (true));

    juce::String savedName;
    // An EXPECT, so that a failure does not return early and skip the line below, which makes the
    // folder writable again.
    EXPECT_EQ (presets::saveUserPreset (makePreset ("Anything"), false, savedName), presets::writeFailed);

    folder.setReadOnly (false);
}

TEST (PresetLibrary, NoOperationReachesAFileOutsideThePresetsFolder)
{
    // A real preset, so that "Inside/../../victim" starts from a name that exists. It is also the
    // source of the rename near the end.
    save ("Inside");

    // Preset-looking files beside the folder and far away from it.
    const auto beside = presets::presetsFolder().getSiblingFile ("victim.kalvex");
    const auto elsewhere = juce::File (juce::String::fromUTF8 (std::getenv ("HOME"))).getChildFile ("elsewhere.kalvex");
    for (const auto& victim : { beside, elsewhere })
        ASSERT_TRUE (presets::writePresetFile (victim, makePreset ("victim", 5.0)));

    // Seven characters are dropped from the absolute path because that is the length of ".kalvex".
    // With the extension added again, the name would point exactly at the existing file.
    const juce::String hostile[] {
        "../victim", "../../elsewhere", elsewhere.getFullPathName().dropLastCharacters (7), "./../victim",
        "Inside/../../victim",
    };

    for (const auto& name : hostile)
    {
        SCOPED_TRACE (name);
        // All four operations that find a preset by name are tried. Each has its own way of saying
        // no: an empty optional, false, an empty name and false.
        EXPECT_FALSE (presets::readPresetFile (presets::userPresetFile (name)).has_value());
        EXPECT_FALSE (presets::updateMetadata (name, { "Hacked", {}, "" }));
        EXPECT_TRUE (presets::renameUserPreset (name, "Taken").isEmpty());
        EXPECT_FALSE (presets::deleteUserPreset (name));
    }

    // The results above could be right and the files still changed, so their name and value are
    // read back from disk.
    for (const auto& victim : { beside, elsewhere })
    {
        ASSERT_TRUE (victim.existsAsFile());
        EXPECT_EQ (storedName (victim), "victim");
        EXPECT_DOUBLE_EQ (storedA50 (victim), 5.0);
    }

    // A hostile name given to save or to rename becomes a safe name inside the folder.
    juce::String savedName;
    // Saving tidies a new name instead of refusing it. Only the slash goes, which leaves
    // "..victim", a plain file name inside the folder. Overwriting is allowed, so the file beside
    // the folder keeping 5.0 and not 7.0 shows that it was not the target.
    EXPECT_EQ (presets::saveUserPreset (makePreset ("../victim", 7.0), true, savedName), presets::saved);
    EXPECT_EQ (savedName, "..victim");
    EXPECT_TRUE (presetFile ("..victim").existsAsFile());
    EXPECT_DOUBLE_EQ (storedA50 (beside), 5.0);

    EXPECT_EQ (presets::renameUserPreset ("Inside", "../../renamed"), "....renamed");
    EXPECT_TRUE (presetFile ("....renamed").existsAsFile());

    // Searches subfolders as well, so a preset written one level too deep would be found and fail
    // the parent check.
    for (const auto& file : presets::presetsFolder().findChildFiles (juce::File::findFiles, true))
        EXPECT_EQ (file.getParentDirectory(), presets::presetsFolder()) << file.getFullPathName();
}

TEST (PresetLibrary, UpdateMetadataRewritesOnlyTheMetadata)
{
    save ("Keys");

    presets::PresetMeta meta;
    meta.category = " Keys & Synths ";
    // Tags given as a list are still split and cleaned: "#Warm; Pad" yields "warm" and "pad",
    // "PAD" then repeats one of them, and " dark " is trimmed, leaving three.
    meta.tags = { "#Warm; Pad", "PAD", " dark " };
    meta.description = " Soft. ";
    ASSERT_TRUE (presets::updateMetadata ("Keys", meta));

    const auto preset = presets::readPresetFile (presetFile ("Keys"));
    ASSERT_TRUE (preset.has_value());
    EXPECT_EQ (preset->name, "Keys");
    EXPECT_EQ (preset->meta.category, "Keys & Synths");
    EXPECT_EQ (preset->meta.tags, juce::StringArray ({ "warm", "pad", "dark" }));
    EXPECT_EQ (preset->meta.description, "Soft.");
    // The value comes from the first save and must survive, as the metadata passed in contains no
    // parameters.
    EXPECT_DOUBLE_EQ ((double) preset->values["a50"], 1.0);

    EXPECT_FALSE (presets::updateMetadata ("Missing", meta));
}

//==============================================================================
TEST (PresetLibrary, RenameMovesTheFileAndFollowsInTheLists)
{
    save ("Old");
    // The entry to rename stands between two others, so the check below also shows that it keeps
    // its place.
    presets::setFavourites ({ "F:Vocal Air", "U:Old", "U:Other" });
    presets::addRecent (true, "Old");
    presets::addRecent (false, "Kick Thump");

    // The new name is tidied like that of a saved preset. The tidied form is returned, stored in
    // the file and used in the lists.
    EXPECT_EQ (presets::renameUserPreset ("Old", "  New: One "), "New One");

    EXPECT_FALSE (presetFile ("Old").exists());
    EXPECT_EQ (storedName (presetFile ("New One")), "New One");
    EXPECT_DOUBLE_EQ (storedA50 (presetFile ("New One")), 1.0);
    EXPECT_EQ (presets::favourites(), juce::StringArray ({ "F:Vocal Air", "U:New One", "U:Other" }));
    // A rename is not a use: the preset stays behind "Kick Thump", which was added after it.
    EXPECT_EQ (presets::recentPresets(), juce::StringArray ({ "F:Kick Thump", "U:New One" }));
}

TEST (PresetLibrary, RenameFailsWithoutTouchingAnything)
{
    save ("First", 1.0);
    save ("Second", 2.0);
    presets::setFavourites ({ "U:First", "U:Second" });

    // Each pair fails for a different reason. All report it with an empty name, and the checks
    // below show that files and favourites stay as they were.
    const std::pair<const char*, const char*> failing[] {
        { "First", "Second" },   // another preset of that name
        { "First", "..." },      // no usable name
        { "Missing", "Third" },  // no such preset
        { "", "Third" },
    };

    for (const auto& [from, to] : failing)
        EXPECT_TRUE (presets::renameUserPreset (from, to).isEmpty()) << from << " -> " << to;

    EXPECT_DOUBLE_EQ (storedA50 (presetFile ("First")), 1.0);
    EXPECT_EQ (storedName (presetFile ("First")), "First");
    EXPECT_DOUBLE_EQ (storedA50 (presetFile ("Second")), 2.0);
    EXPECT_FALSE (presetFile ("Third").exists());
    EXPECT_EQ (presets::favourites(), juce::StringArray ({ "U:First", "U:Second" }));
}

TEST (PresetLibrary, CaseOnlyRenameNeverReplacesAnotherPreset)
{
    // On this file system "warm" and "Warm" are two presets.
    save ("warm", 1.0);
    save ("Warm", 2.0);
    ASSERT_TRUE (presetFile ("warm").existsAsFile() && presetFile ("Warm").existsAsFile());

    // The names differ only in case, but the target is a separate file here, so it counts as
    // taken. The values 1.0 and 2.0 show afterwards that neither file replaced the other.
    EXPECT_TRUE (presets::renameUserPreset ("warm", "Warm").isEmpty());
    EXPECT_DOUBLE_EQ (storedA50 (presetFile ("warm")), 1.0);
    EXPECT_EQ (storedName (presetFile ("warm")), "warm");
    EXPECT_DOUBLE_EQ (storedA50 (presetFile ("Warm")), 2.0);

    // With only one of them, the change of case goes ahead and the lists follow.
    ASSERT_TRUE (presetFile ("Warm").deleteFile());
    presets::setFavourites ({ "U:warm" });
    presets::addRecent (true, "warm");

    // The same call succeeds now that the target is gone. The file, the name stored in it and both
    // lists take the new case.
    EXPECT_EQ (presets::renameUserPreset ("warm", "Warm"), "Warm");
    EXPECT_FALSE (presetFile ("warm").exists());
    EXPECT_EQ (storedName (presetFile ("Warm")), "Warm");
    EXPECT_DOUBLE_EQ (storedA50 (presetFile ("Warm")), 1.0);
    EXPECT_EQ (presets::favourites(), juce::StringArray ({ "U:Warm" }));
    EXPECT_EQ (presets::recentPresets(), juce::StringArray ({ "U:Warm" }));
}

// Here the target exists because it is the source itself, so it must not be refused as taken, nor
// may its list entry be dropped as a repeat of itself.
TEST (PresetLibrary, RenameToTheSameNameKeepsTheListEntries)
{
    save ("Same");
    presets::setFavourites ({ "U:Same" });
    presets::addRecent (true, "Same");

    EXPECT_EQ (presets::renameUserPreset ("Same", "Same"), "Same");
    EXPECT_TRUE (presetFile ("Same").existsAsFile());
    EXPECT_EQ (presets::favourites(), juce::StringArray ({ "U:Same" }));
    EXPECT_EQ (presets::recentPresets(), juce::StringArray ({ "U:Same" }));
}

//==============================================================================
TEST (PresetLibrary, DeleteMovesTheFileToTheTrashAndDropsItsKeys)
{
    // Relies on a fresh data folder; a trash left by an earlier test would make this fail.
    ASSERT_FALSE (trashFolder().exists()) << "the trash is created when missing";

    // Chosen for the encoding check below: a two-byte letter, a space and a percent sign. The "#"
    // does not survive saving, so the file is called "Café 1%.kalvex".
    const auto name = juce::String::fromUTF8 ("Caf\xc3\xa9 #1%");
    const auto saved = save (name);
    ASSERT_EQ (saved, juce::String::fromUTF8 ("Caf\xc3\xa9 1%"));
    const auto original = presetFile (saved);
    // Read before the deletion, to compare with the file in the trash afterwards.
    const auto originalBytes = original.loadFileAsString();

    presets::setFavourites ({ "U:" + saved, "F:Vocal Air" });
    presets::addRecent (true, saved);

    // Taken before the deletion, as the lower bound for the recorded date.
    const auto before = juce::Time::getCurrentTime();
    ASSERT_TRUE (presets::deleteUserPreset (saved));

    EXPECT_FALSE (original.exists());
    EXPECT_EQ (presets::favourites(), juce::StringArray ({ "F:Vocal Air" }));
    EXPECT_TRUE (presets::recentPresets().isEmpty());

    // The trash keeps the file itself under "files" and a record of its origin under "info", with
    // the same name plus ".trashinfo". Both are needed to restore it.
    const auto trashed = trashFolder().getChildFile ("files").getChildFile (original.getFileName());
    ASSERT_TRUE (trashed.existsAsFile());
    EXPECT_EQ (trashed.loadFileAsString(), originalBytes);

    const auto info = trashFolder().getChildFile ("info").getChildFile (original.getFileName() + ".trashinfo");
    ASSERT_TRUE (info.existsAsFile());

    juce::StringArray lines;
    lines.addLines (info.loadFileAsString());
    ASSERT_GE (lines.size(), 3);
    EXPECT_EQ (lines[0], "[Trash Info]");

    // Path: the absolute path, percent-encoded byte by byte ("Velk DSP" has a space, "é" two bytes).
    const auto expectedPath = presets::presetsFolder().getFullPathName().replace (" ", "%20")
                            + "/Caf%C3%A9%201%25.kalvex";
    // Slashes stay as they are, a space becomes %20 and the percent sign %25. The expected folder
    // path has only its spaces replaced, so the test's data folder must not contain other
    // characters that need encoding.
    EXPECT_EQ (lines[1], "Path=" + expectedPath);

    ASSERT_TRUE (lines[2].startsWith ("DeletionDate="));
    const auto date = lines[2].fromFirstOccurrenceOf ("=", false, false);
    // Checks the shape only, 19 characters with separators in fixed places, as the time itself
    // differs with each run.
    EXPECT_TRUE (juce::String ("0000-00-00T00:00:00").length() == date.length()
                 && date[4] == '-' && date[7] == '-' && date[10] == 'T' && date[13] == ':' && date[16] == ':') << date;
    // Comparing as text is enough, because the fields have a fixed width and run from year to
    // second. Equality is allowed, since the deletion may fall in the same second.
    EXPECT_GE (date, before.formatted ("%Y-%m-%dT%H:%M:%S"));
}

TEST (PresetLibrary, DeletingTheSameNameTwiceKeepsBothInTheTrash)
{
    save ("Twice", 1.0);
    ASSERT_TRUE (presets::deleteUserPreset ("Twice"));
    // The name is free again after the deletion, so this is a new preset. Its a50 of 2.0 tells the
    // two apart in the trash.
    save ("Twice", 2.0);
    ASSERT_TRUE (presets::deleteUserPreset ("Twice"));

    const auto files = trashFolder().getChildFile ("files");
    const auto info = trashFolder().getChildFile ("info");

    EXPECT_DOUBLE_EQ (storedA50 (files.getChildFile ("Twice.kalvex")), 1.0);
    // The second file gets a number before its extension, and its info file follows that name, so
    // neither the first file nor its record is overwritten.
    EXPECT_DOUBLE_EQ (storedA50 (files.getChildFile ("Twice 2.kalvex")), 2.0);
    EXPECT_TRUE (info.getChildFile ("Twice.kalvex.trashinfo").existsAsFile());
    EXPECT_TRUE (info.getChildFile ("Twice 2.kalvex.trashinfo").existsAsFile());
}

TEST (PresetLibrary, DeleteFailsForWhatIsNoUserPreset)
{
    presets::setFavourites ({ "U:Missing" });
    // A folder with the preset extension: the name fits, but it is no file and must stay where it
    // is.
    ASSERT_TRUE (presets::presetsFolder().getChildFile ("Folder.kalvex").createDirectory());

    for (auto* name : { "", "Missing", "Folder" })
        EXPECT_FALSE (presets::deleteUserPreset (name)) << name;

    // A failed deletion leaves the lists alone, even for a key whose preset does not exist.
    EXPECT_EQ (presets::favourites(), juce::StringArray ({ "U:Missing" }));
    EXPECT_TRUE (presets::presetsFolder().getChildFile ("Folder.kalvex").isDirectory());
}

//==============================================================================
TEST (PresetLists, RecentIsNewestFirstAndHoldsTen)
{
    // Eleven additions to a list that holds ten: P1 falls out, leaving P11 at the front and P2 at
    // the end.
    for (int i = 1; i <= 11; ++i)
        presets::addRecent (true, "P" + juce::String (i));

    auto recent = presets::recentPresets();
    ASSERT_EQ (recent.size(), 10);
    EXPECT_EQ (recent[0], "U:P11");
    EXPECT_EQ (recent[9], "U:P2") << "the oldest dropped";

    // P5 is already listed, at index 6. Using it again moves it to the front without dropping
    // another entry, so the size stays 10.
    presets::addRecent (true, "P5");
    recent = presets::recentPresets();
    EXPECT_EQ (recent.size(), 10);
    EXPECT_EQ (recent[0], "U:P5");
    // The search starts at index 1, behind the entry just checked, and is case-sensitive.
    EXPECT_EQ (recent.indexOf ("U:P5", false, 1), -1) << "moved, not duplicated";

    presets::addRecent (false, "P5");
    EXPECT_EQ (presets::recentPresets()[0], "F:P5");
    EXPECT_EQ (presets::recentPresets()[1], "U:P5") << "keys differ by bank";
}

TEST (PresetLists, FavouritesKeepOrderWithoutEmptiesOrRepeats)
{
    // The repeated "U:b" goes but "u:b" stays, as entries are compared with case. The first of two
    // equal entries keeps its position.
    presets::setFavourites ({ "U:b", "", "F:Vocal Air", "U:b", "u:b" });
    EXPECT_EQ (presets::favourites(), juce::StringArray ({ "U:b", "F:Vocal Air", "u:b" }));
    EXPECT_EQ (velk::settings::file()->getValue (keys::favourites), "U:b\nF:Vocal Air\nu:b");

    // Writes the raw setting, bypassing the list functions, to show that reading also skips empty
    // lines at the start, middle and end.
    velk::settings::file()->setValue (keys::favourites, "\nU:x\n\n\nF:Init\n");
    EXPECT_EQ (presets::readList (keys::favourites), juce::StringArray ({ "U:x", "F:Init" }));
}

TEST (PresetLists, HiddenTakesOnlyFactoryPresetsOtherThanInit)
{
    // The steps build on each other: "after" is the whole list once that step and all before it
    // have run, so their order matters.
    struct Step { const char* name; bool hidden; juce::StringArray after; };
    const Step steps[] {
        { "Init", true, {} },
        { "No Such Preset", true, {} },
        { "kick thump", true, {} },
        { "Kick Thump", true, { "Kick Thump" } },
        { "Kick Thump", true, { "Kick Thump" } },
        { "Telephone", true, { "Kick Thump", "Telephone" } },
        { "Kick Thump", false, { "Telephone" } },
        { "Vocal Air", false, { "Telephone" } },
    };

    for (const auto& step : steps)
    {
        // Names must match a factory preset exactly, so "kick thump" is ignored. Hiding twice adds
        // no second entry, and showing a preset that is not hidden changes nothing. Entries are
        // bare names without a bank prefix.
        presets::setHidden (step.name, step.hidden);
        EXPECT_EQ (presets::hiddenPresets(), step.after) << step.name << (step.hidden ? " hidden" : " shown");
    }

    // Nothing has been stored yet, so this is the default.
    EXPECT_FALSE (presets::showHidden());
    presets::setShowHidden (true);
    EXPECT_TRUE (presets::showHidden());
}

TEST (PresetLists, RenameInList)
{
    struct Case { juce::StringArray before; const char* oldEntry; const char* newEntry; juce::StringArray after; };
    const Case cases[] {
        { { "U:a", "U:b", "U:c" }, "U:b", "U:x", { "U:a", "U:x", "U:c" } }, // in place
        { { "U:a", "U:b" }, "U:b", "U:a", { "U:a" } },                       // new entry already listed
        { { "U:a", "U:b" }, "U:b", "", { "U:a" } },                          // removal
        { { "U:a", "U:b" }, "U:B", "U:x", { "U:a", "U:b" } },                // case-sensitive: not listed
        { { "U:a", "U:b" }, "U:b", "U:b", { "U:a", "U:b" } },                // renamed to itself
    };

    for (const auto& c : cases)
    {
        // Replaces the list for each case, so unlike the steps above these do not depend on each
        // other. The recent list is just a convenient place; the function works on whichever key
        // it is given.
        presets::writeList (keys::recentPresets, c.before);
        presets::renameInList (keys::recentPresets, c.oldEntry, c.newEntry);
        EXPECT_EQ (presets::recentPresets(), c.after) << c.oldEntry << " -> " << c.newEntry;
    }
}

TEST (PresetLists, KeysNameTheBank)
{
    // The prefix keeps a user preset and a factory preset of the same name apart in the shared
    // lists. It is part of the stored settings, so changing it would orphan saved entries.
    EXPECT_EQ (presets::presetKey (true, "Warm"), "U:Warm");
    EXPECT_EQ (presets::presetKey (false, "Vocal Air"), "F:Vocal Air");
}
