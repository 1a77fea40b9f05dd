// Saving the current settings as presets and renaming, re-describing and deleting
// user presets, with the identity and the slots following the files.

#include "PlatformFixture.h"

#include "core/presets/Presets.h"
#include "core/settings/Settings.h"

#include "support/TimeLimit.h"

using namespace kalvex::test;

namespace
{
// Presets are saved, renamed, re-tagged and deleted here through the platform, and the results are
// checked from two sides: the file read back from disk, and the identity the platform reports
// (name, bank, slot). Bank 0 stands for factory, 1 for a user preset in the folder, 2 for a loaded
// preset that is no longer there. A listener on the platform's broadcaster counts change messages,
// which arrive once the message loop runs, so the loop is pumped before the count is read. Table
// rows within a test share one processor, so their order matters.
struct ChangeCounter final : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class PresetSaving : public PlatformFixture
{
protected:
    // The base fixture has built the processor by now, so the platform exists. The destructor must
    // unregister, because the counter is destroyed before the base's processor and the broadcaster
    // would otherwise keep a pointer to a dead listener.
    PresetSaving() { platform.broadcaster.addChangeListener (&changes); }
    ~PresetSaving() override { platform.broadcaster.removeChangeListener (&changes); }

    static juce::File folder() { return velk::presets::presetsFolder(); }
    // The name goes into the path as it is, without any cleaning, so a test has to pass the name
    // the platform really writes: "Sub Low", not "  Sub: Low?  ".
    static juce::File userFile (const juce::String& name) { return folder().getChildFile (name + ".kalvex"); }

    // A place apart from the presets folder, for saves that must not turn into user presets.
    // Creating it again when it exists does no harm.
    static juce::File outsideFolder()
    {
        auto dir = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("exports");
        dir.createDirectory();
        return dir;
    }

    // Tags stay empty unless the test fills them in.
    velk::presets::PresetMeta meta (const juce::String& category, const juce::String& description = {})
    {
        velk::presets::PresetMeta m;
        m.category = category;
        m.description = description;
        return m;
    }

    // Gives the platform a name and bank through the same entry point a host uses. That gets past
    // the checks a save makes on names, so a test can plant "../escape". The blob has no PARAM
    // children, so the parameters stay as they are.
    void restoreIdentity (const juce::String& name, const juce::String& bank)
    {
        juce::XmlElement xml ("KALVEX");
        xml.setAttribute ("presetName", name);
        xml.setAttribute ("presetBank", bank);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (xml, blob);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    int changeMessages()
    {
        // Messages sent with sendChangeMessage are delivered later by the message loop, and
        // several can arrive as one. Without the pump the count would be stale, and because of the
        // merging the callers test for "more than before" and not for an exact number.
        pump (20);
        return changes.count;
    }

    ChangeCounter changes;
};
} // namespace

TEST_F (PresetSaving, WhatASaveDialogStartsFrom)
{
    auto preset = platform.currentPresetMeta();
    // The current preset is "Init", yet the suggested name is a neutral one, with the category
    // "User".
    EXPECT_EQ (preset.name, "My preset");
    EXPECT_EQ (preset.meta.category, "User");
    EXPECT_TRUE (preset.meta.tags.isEmpty());
    // A fresh state holds 45 parameters, as the blob test lists them; 45 less 4 leaves 41.
    EXPECT_EQ (preset.values.size(), 41) << "every parameter but the four never stored";

    platform.loadFactoryByName ("Lead Vocal Iron");
    // Once a factory preset is current, its own name, category, tags and description become the
    // starting point.
    preset = platform.currentPresetMeta();
    EXPECT_EQ (preset.name, "Lead Vocal Iron");
    EXPECT_EQ (preset.meta.category, "Vocals");
    EXPECT_EQ (preset.meta.tags, juce::StringArray ({ "vocal", "lead", "iron", "drive" }));
    EXPECT_EQ (preset.meta.description, "A driven, upfront lead: iron grit, presence and air at the same loudness.");
    EXPECT_EQ ((double) preset.values["drive"], 4.0);

    ASSERT_EQ (platform.saveUserPreset ("Bright Lead", meta ("Leads", "Mine."), false), 0);
    // The save made "Bright Lead" the current preset, so the metadata now comes from it and no
    // longer from "Lead Vocal Iron".
    preset = platform.currentPresetMeta();
    EXPECT_EQ (preset.name, "Bright Lead");
    EXPECT_EQ (preset.meta.category, "Leads");
    EXPECT_EQ (preset.meta.description, "Mine.");

    // A name from a host's blob never reaches a file outside the presets folder.
    velk::presets::Preset outside;
    outside.meta.category = "Outside";
    // A valid preset is placed exactly where "../escape" plus the extension would lead from the
    // presets folder. If the name were followed, the category would read "Outside".
    ASSERT_TRUE (velk::presets::writePresetFile (folder().getSiblingFile ("escape.kalvex"), outside));
    restoreIdentity ("../escape", "user");
    EXPECT_EQ (platform.currentPresetMeta().meta.category, "User");
    // The name is still shown as the host gave it; it is just not used to open a file.
    EXPECT_EQ (platform.currentPresetMeta().name, "../escape");
}

TEST_F (PresetSaving, SaveAsCodesAndTheIdentityThatFollows)
{
    platform.loadFactoryByName ("Bass Round");
    platform.selectSlot (1);

    // A row that is refused expects the identity left by the last successful row.
    struct Case
    {
        const char* what;
        juce::String name;
        bool overwrite;
        int expectedCode;
        juce::String expectedIdentity;
    };

    // Result codes: 0 saved, 1 the name is taken and overwrite is off, 2 no usable file name. The
    // order of rows matters: the second finds the file the first has written, and the fifth may
    // replace it. In the last row the colon, the question mark and the outer blanks go, which
    // turns "  Sub: Low?  " into "Sub Low".
    const Case cases[] {
        { "a new name", "Round Bass", false, 0, "Round Bass" },
        { "the same name again", "Round Bass", false, 1, "Round Bass" },
        { "no usable file name", "COM3", false, 2, "Round Bass" },
        { "dots only", " ... ", false, 2, "Round Bass" },
        { "the same name, replacing it", "Round Bass", true, 0, "Round Bass" },
        { "a name made usable", "  Sub: Low?  ", false, 0, "Sub Low" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Moves one band away from the loaded preset, so the file can be shown to hold the live
        // settings and not a copy of "Bass Round".
        turn ("a5k", 1.5f);
        EXPECT_EQ (platform.saveUserPreset (c.name, meta ("Bass"), c.overwrite), c.expectedCode);
        EXPECT_EQ (platform.presetName(), c.expectedIdentity);
        EXPECT_EQ (platform.presetBank(), 1);
        EXPECT_EQ (platform.activeSlot(), 1) << "the slot stays";
    }

    const auto saved = velk::presets::readPresetFile (userFile ("Sub Low"));
    ASSERT_TRUE (saved.has_value());
    EXPECT_EQ (saved->name, "Sub Low");
    EXPECT_EQ ((double) saved->values["a5k"], 1.5);
    // The test does not move a130, and a fresh instance has 0.0 there, so 3.0 comes from the
    // loaded "Bass Round". A save takes the whole set of values, not just the ones moved since
    // loading.
    EXPECT_EQ ((double) saved->values["a130"], 3.0);
    // The bypass is one of the parameters left out of preset files.
    EXPECT_FALSE (saved->values.contains ("bypass"));

    // Code 3: the presets folder cannot be made (a file stands in its place).
    folder().deleteRecursively();
    // With a plain file at that path the directory cannot be created, which forces the write error
    // without touching access rights.
    ASSERT_TRUE (folder().replaceWithText ("not a folder"));
    EXPECT_EQ (platform.saveUserPreset ("Elsewhere", meta ("Bass"), false), 3);
    // A failed save leaves the identity at the last preset that was really written.
    EXPECT_EQ (platform.presetName(), "Sub Low");
}

TEST_F (PresetSaving, ASaveWhileAStepWaitsSavesTheValuesAfterTheStep)
{
    // With audio running, a step waits behind the declick gate. Without a rendered block it would
    // take effect at once, as it does in DeletingTheLoadedPreset, and there would be nothing
    // waiting here.
    renderBlock (4096);
    platform.step (1);
    ASSERT_TRUE (platform.isSwitchArmed());

    // Saving has to settle the waiting step before it collects the values. Otherwise the file
    // would hold the settings of "Init", with a12k at 0.0 where "Vocal Air" has 4.0, and the step
    // would later replace the new identity.
    ASSERT_EQ (platform.saveUserPreset ("After Step", meta ("User"), false), 0);
    EXPECT_FALSE (platform.isSwitchArmed()) << "the queued step ran first, without waiting";
    EXPECT_EQ ((double) velk::presets::readPresetFile (userFile ("After Step"))->values["a12k"], 4.0);
    EXPECT_EQ (platform.presetName(), "After Step");
    // The newest undo entry is still the step's: saving adds none of its own.
    EXPECT_EQ (undoManager().getUndoDescription(), "Preset: Vocal Air");
}

TEST_F (PresetSaving, SaveOverCurrent)
{
    EXPECT_EQ (platform.saveOverCurrent(), 2) << "\"Init\" is no user preset";

    platform.saveUserPreset ("Keeper", meta ("Drums", "Tight."), false);
    // Changes a value but no metadata, so the checks below can tell that the values are written
    // anew while category and description are carried over from the file.
    turn ("a800", -4.0f);
    EXPECT_EQ (platform.saveOverCurrent(), 0);

    const auto saved = velk::presets::readPresetFile (userFile ("Keeper"));
    EXPECT_EQ ((double) saved->values["a800"], -4.0);
    EXPECT_EQ (saved->meta.category, "Drums") << "its own metadata is kept";
    EXPECT_EQ (saved->meta.description, "Tight.");
    EXPECT_EQ (platform.presetName(), "Keeper");

    // The file has gone meanwhile: refused, nothing written.
    userFile ("Keeper").deleteFile();
    EXPECT_EQ (platform.saveOverCurrent(), 2);
    // Saving over the current preset needs an existing file. It does not bring back one that was
    // deleted.
    EXPECT_FALSE (userFile ("Keeper").exists());
}

TEST_F (PresetSaving, SaveOverCurrentWritesTheLoadedPresetsOwnFileAndNoOther)
{
    // A row fills in either fileName or blobName. An empty fileName selects the branch that
    // restores a host blob.
    struct Case
    {
        const char* what;
        juce::String fileName;  // as placed in the presets folder by hand, or empty
        juce::String blobName;  // as a host's blob names the preset, or empty
        int result;
    };

    // Save As would clean names such as "Bass: warm". Saving over the current preset must go back
    // to the very file it was loaded from, since a cleaned name would create a second file next to
    // it. The last two rows have no such file, so code 2 is expected.
    const Case cases[] {
        { "a hand-placed file whose name is not a safe file name", "Bass: warm", {}, 0 },
        { "a hand-placed file whose name ends in a dot", "Pad.", {}, 0 },
        { "a hand-placed file with a hash sign", "Kick #1", {}, 0 },
        { "a hand-placed file with a leading blank", "  Lead", {}, 0 },
        { "a host blob naming a file outside the folder", {}, "../outside", 2 },
        { "a host blob naming a device", {}, "con", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Empties the folder for each row, which lets the file count further down be exactly 1 or
        // 0.
        folder().deleteRecursively();
        folder().createDirectory();

        if (c.fileName.isNotEmpty())
        {
            velk::presets::Preset placed;
            placed.name = c.fileName;
            placed.meta.category = "Hand";
            // Written directly and not through saveUserPreset, which would change the name first.
            ASSERT_TRUE (velk::presets::writePresetFile (userFile (c.fileName), placed));
            ASSERT_TRUE (platform.loadUserPreset (c.fileName)) << "loaded by its name";
            ASSERT_EQ (platform.presetName(), c.fileName);
            ASSERT_EQ (platform.presetBank(), 1);
        }
        else
        {
            restoreIdentity (c.blobName, "user");
        }

        const auto before = platform.identity();
        // The placed file holds no values, so finding 2.0 in it afterwards proves that it was
        // rewritten.
        turn ("a50", 2.0f);
        EXPECT_EQ (platform.saveOverCurrent(), c.result);
        EXPECT_EQ (platform.identity().name, before.name);
        EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFiles), c.fileName.isNotEmpty() ? 1 : 0)
            << "no other file written";
        // "../outside" would lead from the presets folder to this sibling path.
        EXPECT_FALSE (folder().getSiblingFile ("outside.kalvex").exists());

        if (c.result == 0)
        {
            const auto saved = velk::presets::readPresetFile (userFile (c.fileName));
            ASSERT_TRUE (saved.has_value());
            EXPECT_EQ ((double) saved->values["a50"], 2.0);
            EXPECT_EQ (saved->meta.category, "Hand");
        }

        // Returns a50 to 0.0 and the identity to "Init", so the next row does not start with a
        // preset whose file is about to be deleted.
        platform.loadInit();
    }
}

TEST_F (PresetSaving, SaveToAFile)
{
    platform.loadFactoryByName ("Vocal Body");
    turn ("a130", 2.0f);

    // chosen is the path handed to the platform and written the path where the file must turn up;
    // they differ when the extension is replaced or added.
    struct Case
    {
        const char* what;
        juce::File chosen;
        juce::File written;
        juce::String nameInside;
        bool becomesUserPreset;
    };

    const auto out = outsideFolder();
    // Just the last extension is replaced, so "mix.take2.xml" keeps its "take2". "LOUD.KALVEX"
    // already counts as having the right extension and keeps its capitals. A target inside the
    // presets folder makes the result a user preset and the current one.
    const Case cases[] {
        { "outside the folder, extension replaced", out.getChildFile ("mix.take2.xml"), out.getChildFile ("mix.take2.kalvex"), "mix.take2", false },
        { "outside, no extension", out.getChildFile ("Body"), out.getChildFile ("Body.kalvex"), "Body", false },
        { "outside, extension in capitals", out.getChildFile ("LOUD.KALVEX"), out.getChildFile ("LOUD.KALVEX"), "LOUD", false },
        { "inside the presets folder", userFile ("From File"), userFile ("From File"), "From File", true },
    };

    folder().createDirectory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = platform.identity();
        // Reading the count also delivers messages left over from loading or from the row before,
        // so a rise after the save belongs to this save.
        const auto messagesBefore = changeMessages();
        EXPECT_EQ (platform.savePresetFile (c.chosen), vindral::Platform::FileSaveResult::saved);
        EXPECT_GT (changeMessages(), messagesBefore) << "the editor hears of every save";

        const auto saved = velk::presets::readPresetFile (c.written);
        ASSERT_TRUE (saved.has_value());
        EXPECT_EQ (saved->name, c.nameInside);
        EXPECT_EQ (saved->meta.category, "Vocals") << "the current preset's metadata";
        EXPECT_EQ ((double) saved->values["a130"], 2.0);

        if (c.becomesUserPreset)
        {
            EXPECT_EQ (platform.presetName(), c.nameInside);
            EXPECT_EQ (platform.presetBank(), 1);
        }
        else
        {
            // A save outside the folder is an export: the current preset stays what it was.
            EXPECT_EQ (platform.presetName(), before.name);
            EXPECT_EQ (platform.presetBank(), before.bank);
        }
    }

    // The path with the replaced extension is not written as well.
    EXPECT_FALSE (out.getChildFile ("mix.take2.xml").exists());
}

TEST_F (PresetSaving, SaveToAFileNeverReplacesAnotherFileSilentlyNorReportsAFailureAsSaved)
{
    const auto out = outsideFolder();
    const auto existing = out.getChildFile ("take.kalvex");
    // Text that is no preset, so a replaced file is easy to recognise: it becomes readable as one.
    ASSERT_TRUE (existing.replaceWithText ("someone else's file"));

    // "take.xml" becomes "take.kalvex", which the user was never asked about.
    EXPECT_EQ (platform.savePresetFile (out.getChildFile ("take.xml")), vindral::Platform::FileSaveResult::exists);
    EXPECT_EQ (existing.loadFileAsString(), "someone else's file");

    // The second argument is the consent to replace a file the user did not pick by its exact
    // name.
    EXPECT_EQ (platform.savePresetFile (out.getChildFile ("take.xml"), true), vindral::Platform::FileSaveResult::saved);
    EXPECT_TRUE (velk::presets::readPresetFile (existing).has_value());

    // The chosen file itself may be replaced: the file dialog asked about that one.
    EXPECT_EQ (platform.savePresetFile (existing), vindral::Platform::FileSaveResult::saved);

    // Failures are failures, and change nothing.
    const auto messages = changeMessages();
    // A directory stands where the file should go, so the write cannot succeed; the next target
    // fails because its parent folders do not exist.
    out.getChildFile ("folder.kalvex").createDirectory();
    EXPECT_EQ (platform.savePresetFile (out.getChildFile ("folder.kalvex")), vindral::Platform::FileSaveResult::failed);
    EXPECT_EQ (platform.savePresetFile (out.getChildFile ("missing/dir/x.kalvex")), vindral::Platform::FileSaveResult::failed);
    // The successful saves above went outside the presets folder, so the identity has stayed
    // "Init" throughout.
    EXPECT_EQ (platform.presetName(), "Init");
    EXPECT_EQ (changeMessages(), messages);
}

TEST_F (PresetSaving, MetadataUpdate)
{
    platform.saveUserPreset ("Tagged", meta ("User"), false);

    auto m = meta ("Keys", "Soft and warm.");
    // Tags are tidied on the way in: "#Warm" becomes "warm", "soft;dark" is split into two tags,
    // and the second "warm" is dropped as a duplicate. Three entries go in and warm, soft, dark
    // come out.
    m.tags = { "#Warm", "soft;dark", "warm" };
    auto messages = changeMessages();
    EXPECT_TRUE (platform.updateUserPresetMeta ("Tagged", m));
    EXPECT_GT (changeMessages(), messages);

    const auto saved = velk::presets::readPresetFile (userFile ("Tagged"));
    EXPECT_EQ (saved->meta.category, "Keys");
    EXPECT_EQ (saved->meta.tags, juce::StringArray ({ "warm", "soft", "dark" }));
    EXPECT_EQ (saved->meta.description, "Soft and warm.");

    // Takes a new baseline, so the message from the successful update is not counted for the
    // refused one.
    messages = changeMessages();
    EXPECT_FALSE (platform.updateUserPresetMeta ("Missing", m));
    EXPECT_GT (changeMessages(), messages) << "a change message whatever happened";
}

TEST_F (PresetSaving, RenameFollowsTheIdentityAndTheSlots)
{
    platform.saveUserPreset ("Old Name", meta ("User"), false);
    platform.selectSlot (1);                            // both slots hold "Old Name"
    // Saving under a new name changes the identity of slot B; slot A still points to "Old Name".
    platform.saveUserPreset ("Only B", meta ("User"), false);
    platform.selectSlot (0);                            // B holds "Only B", A is current

    // The new name is cleaned like one for a save: "New: Name" loses its colon.
    ASSERT_TRUE (platform.renameUserPreset ("Old Name", "New: Name"));
    EXPECT_EQ (platform.presetName(), "New Name");
    EXPECT_EQ (platform.slot (0).target.name, "New Name");
    EXPECT_TRUE (userFile ("New Name").existsAsFile());
    EXPECT_FALSE (userFile ("Old Name").exists());

    // Renames the preset of the slot in the background. The current identity must stay, while that
    // slot's target has to follow, or switching to it would bring up a name without a file.
    ASSERT_TRUE (platform.renameUserPreset ("Only B", "Renamed B"));
    EXPECT_EQ (platform.presetName(), "New Name");
    EXPECT_EQ (platform.slot (1).target.name, "Renamed B");

    platform.selectSlot (1);
    EXPECT_EQ (platform.presetName(), "Renamed B");
    EXPECT_EQ (platform.presetBank(), 1);

    EXPECT_FALSE (platform.renameUserPreset ("Missing", "Whatever"));
    EXPECT_FALSE (platform.renameUserPreset ("Renamed B", "New Name")) << "never replaces another preset";
    EXPECT_EQ (platform.presetName(), "Renamed B");
}

TEST_F (PresetSaving, DeletingTheLoadedPreset)
{
    platform.saveUserPreset ("Doomed", meta ("User"), false);
    ASSERT_TRUE (platform.deleteUserPreset ("Doomed"));
    EXPECT_FALSE (userFile ("Doomed").exists());
    // Deleting removes the file but not the sound: the name stays, and the bank goes from 1 to 2.
    EXPECT_EQ (platform.presetName(), "Doomed");
    EXPECT_EQ (platform.presetBank(), 2) << "loaded, but no longer a preset in the folder";
    EXPECT_EQ (platform.saveOverCurrent(), 2);

    // The file is gone, so a second delete reports failure.
    EXPECT_FALSE (platform.deleteUserPreset ("Doomed"));

    // Stepping starts from the ends of the list again.
    platform.step (1);
    // The deleted preset has no place in the list, so a step forward lands on the first entry.
    EXPECT_EQ (platform.presetName(), "Init");
}

TEST_F (PresetSaving, ANameBeyondAsciiSavesListsAndLoads)
{
    // The literal is split before the "e" because a hex escape takes in as many hex digits as
    // follow, and "e" is one of them.
    const auto name = juce::String::fromUTF8 ("Gr\xc3\xb6\xc3\x9f" "e \xe2\x80\x93 \xe4\xbd\x8e\xe9\x9f\xb3"); // "Größe – 低音"

    turn ("a130", 3.0f);
    ASSERT_EQ (platform.saveUserPreset (name, meta ("Bass"), false), 0);
    EXPECT_TRUE (userFile (name).existsAsFile());
    // Expects the presets folder to hold no other preset when the test begins.
    EXPECT_EQ (velk::presets::listUserPresetFiles(), juce::Array<juce::File> ({ userFile (name) }));

    // Sets a130 back to 0.0, so the 3.0 further down can come from nowhere but the file.
    platform.loadInit();
    ASSERT_EQ (plain ("a130"), 0.0f);
    ASSERT_TRUE (platform.loadUserPreset (name));
    EXPECT_EQ (plain ("a130"), 3.0f);
    EXPECT_EQ (platform.presetName(), name);
    EXPECT_EQ (platform.presetBank(), 1);

    // The recent list (in the settings file) and the state blob keep the name whole.
    EXPECT_EQ (juce::PropertiesFile (velk::settings::options()).getValue ("recentPresets").upToFirstOccurrenceOf ("\n", false, false),
               "U:" + name);

    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    platform.loadInit();
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (platform.presetName(), name);
}

TEST_F (PresetSaving, ADamagedPresetFileIsRefusedOnLoadAndInTheSteps)
{
    // The object needs a name: an unnamed temporary would be destroyed at the end of this
    // statement and would not cover the rest of the test.
    const kalvex::test::TimeLimit limit (std::chrono::seconds (20), "loading and stepping onto a damaged preset file");

    folder().createDirectory();
    // The text breaks off inside an attribute value, after a complete a50 of 4.0. A reader that
    // applied whatever came before the damage would show up as a50 at 4.0.
    const auto damaged = std::string ("<KALVEXPRESET a50=\"4.0\" presetName=\"[") + "\xa6\xbb\x90";
    ASSERT_TRUE (userFile ("Damaged").replaceWithData (damaged.data(), damaged.size()));

    // 1.0 differs both from the default 0.0 and from the file's 4.0, so a reset and a partial load
    // can both be told from no change.
    turn ("a50", 1.0f);
    EXPECT_FALSE (platform.loadUserPreset ("Damaged"));
    EXPECT_FALSE (platform.loadPresetFile (userFile ("Damaged")));
    // Changing metadata means rewriting the file, so it must refuse a file it cannot read.
    EXPECT_FALSE (velk::presets::updateMetadata ("Damaged", meta ("User")));
    EXPECT_EQ (plain ("a50"), 1.0f);
    EXPECT_EQ (platform.presetName(), "Init");

    // The last step entry is the damaged file: stepping back onto it changes nothing.
    platform.step (-1);
    // "Init" is the first entry, so one step back wraps round to the end of the list.
    EXPECT_EQ (platform.presetName(), "Init");
    EXPECT_EQ (plain ("a50"), 1.0f);

    // Reads raw bytes and not a string, because decoding damaged text could hide a difference.
    const auto bytes = [&]
    {
        juce::MemoryBlock data;
        userFile ("Damaged").loadFileAsData (data);
        return data;
    }();
    EXPECT_EQ (bytes, juce::MemoryBlock (damaged.data(), damaged.size())) << "the file is left as it was";
}
