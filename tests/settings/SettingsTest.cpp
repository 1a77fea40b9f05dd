/*
 * Checks the stored settings from two sides: through the shared object that velk::settings::file()
 * hands out, and through separate properties objects that load the same settings.xml anew. What is
 * set through the shared object or the velk::presets functions has to be found by such a separate
 * object without any wait. The shared object reads the file when it is made, so a test that
 * prepares a file writes it first, and one that needs another reading destroys the object with
 * juce::DeletedAtShutdown::deleteAll(). Some tests expect no settings file and no live object at
 * their start, so neither may carry over from one test to the next.
 */
#include "online/Diagnostics.h"
#include "core/presets/Presets.h"
#include "core/settings/Settings.h"

#include "support/ScopedEnv.h"
#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace keys = velk::settings::keys;

namespace
{
// Needs XDG_CONFIG_HOME to be set to an absolute path, and reads it anew on each call.
juce::File configHome()
{
    return juce::File (juce::String::fromUTF8 (std::getenv ("XDG_CONFIG_HOME")));
}

/** The settings as they are on disk right now, read by a separate properties object. */
std::unique_ptr<juce::PropertiesFile> readBackFromDisk()
{
    // The constructor loads the file, so a value that is still only in the shared object's memory
    // is not found here. The destructor saves unsaved changes, so a caller may also use the object
    // to alter the file.
    return std::make_unique<juce::PropertiesFile> (velk::settings::settingsFile(), velk::settings::options());
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    // A file that can't be read leaves the block empty, which then fails the comparison with the
    // non-empty expected bytes.
    file.loadFileAsData (data);
    return data;
}
} // namespace

TEST (Settings, FolderLiesInTheUserConfigFolder)
{
    // Worked out while the variable is still set; the checks further down change it.
    const auto expected = configHome().getChildFile ("Velk DSP").getChildFile ("KALVEX EQ");

    EXPECT_EQ (velk::settings::folder(), expected);
    EXPECT_EQ (velk::settings::settingsFile(), expected.getChildFile ("settings.xml"));
    EXPECT_EQ (velk::presets::presetsFolder(), expected.getChildFile ("Presets"));

    const kalvex::test::ScopedEnv restore ("XDG_CONFIG_HOME");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    // The folder was already asked for above, so this also shows that folder() follows the
    // environment on later calls and doesn't hold on to its first answer.
    unsetenv ("XDG_CONFIG_HOME");
    EXPECT_EQ (velk::settings::folder(), home.getChildFile (".config/Velk DSP/KALVEX EQ"));

    // A relative value is not a usable base folder and is ignored.
    setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ (velk::settings::folder(), home.getChildFile (".config/Velk DSP/KALVEX EQ"));
}

TEST (Settings, OptionsNameTheFileTheStoreReadsAndWrites)
{
    // Whoever finds the settings through the options (the log, the presets folder, a
    // properties object of its own) reaches the very file the store uses.
    EXPECT_EQ (velk::settings::options().getDefaultFile(), velk::settings::settingsFile());

    velk::settings::file()->setValue (keys::presetKeepOpen, true);
    EXPECT_TRUE (juce::PropertiesFile (velk::settings::options()).getBoolValue (keys::presetKeepOpen, false))
        << "saved at once, where the options point";
}

TEST (Settings, FreshObjectGivesTheDefaults)
{
    auto* settings = velk::settings::file();
    ASSERT_NE (settings, nullptr);
    // Callers share one object; with two, each would save its own set of values over the other's.
    EXPECT_EQ (settings, velk::settings::file());
    EXPECT_FALSE (velk::settings::settingsFile().exists()) << "nothing is written before a change";

    namespace defaults = velk::settings::defaults;
    EXPECT_TRUE (settings->getBoolValue (keys::tooltips, defaults::tooltips));
    EXPECT_FALSE (settings->getBoolValue (keys::presetKeepOpen, defaults::presetKeepOpen));
    EXPECT_FALSE (settings->getBoolValue (keys::quickStartAtStartup, defaults::quickStartAtStartup));
    EXPECT_FALSE (settings->getBoolValue (keys::quickStartSeen, defaults::quickStartSeen));
    EXPECT_TRUE (settings->getBoolValue (keys::checkForUpdates, defaults::checkForUpdates));
    // Compared as text: a value such as 1700000000000, used in the next test, is beyond the
    // 2147483647 an int can hold.
    EXPECT_EQ (settings->getValue (keys::lastUpdateCheck, defaults::lastUpdateCheck), "0");
    EXPECT_TRUE (juce::String (defaults::updateUrl).endsWith ("/updates/kalvex.json"));

    EXPECT_FALSE (velk::presets::showHidden());
    EXPECT_TRUE (velk::presets::hiddenPresets().isEmpty());
    EXPECT_TRUE (velk::presets::favourites().isEmpty());
    EXPECT_TRUE (velk::presets::recentPresets().isEmpty());
}

TEST (Settings, EveryChangeIsOnDiskAtOnce)
{
    auto* settings = velk::settings::file();

    settings->setValue (keys::tooltips, false);
    // The fallback is the opposite of the value just set, so a missing key can't pass for a saved
    // one.
    EXPECT_FALSE (readBackFromDisk()->getBoolValue (keys::tooltips, true));

    settings->setValue (keys::lastUpdateCheck, "1700000000000");
    EXPECT_EQ (readBackFromDisk()->getValue (keys::lastUpdateCheck), "1700000000000");

    velk::presets::setShowHidden (true);
    EXPECT_TRUE (readBackFromDisk()->getBoolValue (keys::showHiddenPresets, false));

    velk::presets::writeList (keys::favourites, { "U:One", "F:Vocal Air" });
    // A list is stored as one value with a line break between entries and none after the last.
    EXPECT_EQ (readBackFromDisk()->getValue (keys::favourites), "U:One\nF:Vocal Air");
}

TEST (Settings, ExistingFileIsReadAndUnknownKeysAreKept)
{
    // A file written by another copy of the plug-in (or a newer version) before this one starts.
    juce::PropertiesFile earlier (velk::settings::settingsFile(), velk::settings::options());
    earlier.setValue (keys::tooltips, false);
    earlier.setValue ("someFutureKey", "kept");
    // The blank line and the trailing line break must not turn into empty entries: two names are
    // expected back.
    earlier.setValue (keys::recentPresets, "U:Mine\n\nF:Kick Thump\n");
    ASSERT_TRUE (earlier.saveIfNeeded());

    auto* settings = velk::settings::file();
    EXPECT_FALSE (settings->getBoolValue (keys::tooltips, true));
    EXPECT_EQ (velk::presets::recentPresets(), juce::StringArray ({ "U:Mine", "F:Kick Thump" }));

    // Saving writes the whole set of values, so this one change would drop someFutureKey if the
    // object hadn't loaded and kept it.
    settings->setValue (keys::quickStartSeen, true);

    const auto onDisk = readBackFromDisk();
    EXPECT_EQ (onDisk->getValue ("someFutureKey"), "kept");
    EXPECT_TRUE (onDisk->getBoolValue (keys::quickStartSeen, false));
    EXPECT_FALSE (onDisk->getBoolValue (keys::tooltips, true));
}

TEST (Settings, SwitchesAreReadWholeAndNeverWrap)
{
    // Values a hand-edited file or another program may hold: a number too long for an
    // int (JUCE's getBoolValue wraps 2^32 to 0, false) is true; junk is no value, so
    // the key's default holds.
    juce::PropertiesFile earlier (velk::settings::settingsFile(), velk::settings::options());
    earlier.setValue (keys::showHiddenPresets, "4294967296");
    // This is 2^64, which wraps to 0 even in 64 bits, so a wider integer type alone would not make
    // it true.
    earlier.setValue (keys::checkForUpdates, "18446744073709551616");
    // Counts as junk, not as a hexadecimal zero, so the default decides. In the same way the
    // leading 1 of "1junk" does not make that switch true.
    earlier.setValue (keys::tooltips, "0x0");
    earlier.setValue (keys::presetKeepOpen, "1junk");
    earlier.setValue (keys::quickStartSeen, " TRUE ");
    earlier.setValue (keys::quickStartAtStartup, "000");
    ASSERT_TRUE (earlier.saveIfNeeded());

    const auto& settings = *velk::settings::file();
    EXPECT_TRUE (velk::presets::showHidden());
    // Where the stored text is valid, the fallback passed is the opposite of the expected result,
    // so the answer must come from the text: " TRUE " counts despite its spaces and capitals, and
    // "000" is a plain zero.
    EXPECT_TRUE (velk::settings::boolValue (settings, keys::checkForUpdates, false));
    EXPECT_TRUE (velk::settings::boolValue (settings, keys::tooltips, velk::settings::defaults::tooltips));
    EXPECT_FALSE (velk::settings::boolValue (settings, keys::presetKeepOpen, velk::settings::defaults::presetKeepOpen));
    EXPECT_TRUE (velk::settings::boolValue (settings, keys::quickStartSeen, false));
    EXPECT_FALSE (velk::settings::boolValue (settings, keys::quickStartAtStartup, true));
    EXPECT_TRUE (velk::settings::boolValue (settings, "missing", true));
}

TEST (Settings, ObjectIsReleasedAtShutdownAndCreatedAgainLater)
{
    auto* first = velk::settings::file();
    first->setValue (keys::presetKeepOpen, true);

    // What JUCE does when the message manager shuts down.
    juce::DeletedAtShutdown::deleteAll();

    // Changed on disk meanwhile (by the other deliverable, say): only a new object sees it.
    {
        // The block ends this object's life before the store is asked again, so its change is on
        // disk by then at the latest.
        auto other = readBackFromDisk();
        other->setValue (keys::quickStartSeen, true);
    }

    // The pointer held in first is dangling by now. The two addresses are not compared, since the
    // new object may be given the old one's memory; the value changed on disk tells them apart.
    auto* second = velk::settings::file();
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (second->getBoolValue (keys::quickStartSeen, false)) << "a new object reads the file";
    EXPECT_TRUE (second->getBoolValue (keys::presetKeepOpen, false));

    second->setValue (keys::presetKeepOpen, false);
    EXPECT_FALSE (readBackFromDisk()->getBoolValue (keys::presetKeepOpen, true));
}

TEST (Settings, ADamagedFileIsSetAsideAndTheDefaultsUsed)
{
    // Seven characters that open an attribute and never close it, then three UTF-8 continuation
    // bytes with no lead byte before them.
    const auto hanging = std::string ("<A r=\"[") + "\xa6\xbb\x90";
    const struct { const char* label; std::string content; } cases[] {
        { "the ten bytes", hanging },
        { "a settings file with them inside",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"tooltips\" val=\"0\"/>\n"
          "  <VALUE name=\"favourites\" val=\"U:" + hanging },
        { "a closed settings file with a stray byte",
          "<PROPERTIES><VALUE name=\"tooltips\" val=\"0\"/><VALUE name=\"favourites\" val=\"U:Caf\xe9\"/></PROPERTIES>" },
        { "no XML", "tooltips=0" },
        { "another root", "<SETTINGS><VALUE name=\"tooltips\" val=\"0\"/></SETTINGS>" },
    };

    const auto folder = velk::settings::folder();
    // Copies set aside in earlier rounds stay in the folder, so the round number gives the
    // expected name: settings.damaged.xml in round 1, settings.damaged(2).xml in round 2, up to
    // (5).
    int round = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ++round;

        juce::DeletedAtShutdown::deleteAll(); // the next call makes a new settings object
        folder.createDirectory();
        // Written as raw bytes with an explicit size, because text functions could re-encode the
        // invalid UTF-8 under test.
        ASSERT_TRUE (velk::settings::settingsFile().replaceWithData (c.content.data(), c.content.size()));

        {
            // Covers the call that makes the object and so reads the damaged file, where a parser
            // that never finishes would otherwise stall the run.
            const kalvex::test::TimeLimit limit (std::chrono::seconds (10), c.label);
            auto* settings = velk::settings::file();
            ASSERT_NE (settings, nullptr);
            // Four of the five contents carry tooltips as 0, so true shows that nothing was taken
            // over from a half-read file.
            EXPECT_TRUE (settings->getBoolValue (keys::tooltips, true)) << "the defaults";
            EXPECT_TRUE (velk::presets::favourites().isEmpty());
        }

        // Kept beside, byte for byte, under a name that says what it is; numbered when
        // an earlier one is still there.
        const auto aside = folder.getChildFile (round == 1 ? juce::String ("settings.damaged.xml")
                                                           : "settings.damaged(" + juce::String (round) + ").xml");
        ASSERT_TRUE (aside.existsAsFile());
        EXPECT_EQ (bytesOf (aside), juce::MemoryBlock (c.content.data(), c.content.size()));
        // The name is different in each round, so a line logged in an earlier round can't satisfy
        // this check.
        EXPECT_TRUE (velk::diag::logFile().loadFileAsString().contains ("kept as " + aside.getFileName()))
            << "the log says where the damaged file went";

        velk::settings::file()->setValue (keys::quickStartSeen, true);
        EXPECT_TRUE (readBackFromDisk()->getBoolValue (keys::quickStartSeen, false)) << "a sound file again";
        velk::settings::settingsFile().deleteFile();
    }

    // A sound file, an empty one and one with text beyond ASCII are read, not set aside.
    juce::DeletedAtShutdown::deleteAll();
    // Uses replaceWithText because replaceWithData deletes the file when given zero bytes, and
    // here an empty file has to exist.
    ASSERT_TRUE (velk::settings::settingsFile().replaceWithText (""));
    EXPECT_TRUE (velk::settings::file()->getBoolValue (keys::tooltips, true));

    juce::DeletedAtShutdown::deleteAll();
    // The literal is split before the "e" because a hex escape takes in all hex digits that
    // follow: \x9fe would be read as a single, too large character.
    const auto name = juce::String::fromUTF8 ("U:Gr\xc3\xb6\xc3\x9f" "e \xe2\x80\x93 \xe4\xbd\x8e\xe9\x9f\xb3");
    {
        // Must be gone before favourites() below makes the shared object, which would otherwise
        // risk reading the file before both values are in it.
        auto earlier = readBackFromDisk();
        earlier->setValue (keys::favourites, name);
        earlier->setValue (keys::tooltips, false);
    }
    EXPECT_EQ (velk::presets::favourites(), juce::StringArray (name));
    EXPECT_FALSE (velk::settings::file()->getBoolValue (keys::tooltips, true));
    // Still one copy per damaged case, so neither the empty file nor the one with non-ASCII text
    // was set aside.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "settings.damaged*"), (int) std::size (cases));
}
