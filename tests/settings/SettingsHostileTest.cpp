// The settings file as a hostile user, a careless system or a second process leaves
// it: every first use returns in time, nothing that could not be read is written
// over, and two processes never undo each other's changes.

#include "online/Diagnostics.h"
#include "core/presets/Presets.h"
#include "core/settings/Settings.h"

#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace keys = velk::settings::keys;
using namespace std::chrono_literals;

namespace
{
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

/** The settings as they are on disk right now, read by JUCE's own properties reader. */
std::unique_ptr<juce::PropertiesFile> readBackFromDisk()
{
    return std::make_unique<juce::PropertiesFile> (velk::settings::settingsFile(), velk::settings::options());
}

/** A settings file the plug-in wrote earlier, holding the user's lists. */
void writeUsersSettings()
{
    velk::settings::folder().createDirectory();
    juce::PropertiesFile earlier (velk::settings::settingsFile(), velk::settings::options());
    earlier.setValue (keys::favourites, "U:Mine\nF:Vocal Air");
    earlier.setValue (keys::hiddenPresets, "Kick Thump");
    earlier.setValue (keys::tooltips, false);
    ASSERT_TRUE (earlier.saveIfNeeded());
}

/** Runs the function in a child process (a fork of this one) and gives its exit code. */
int inChildProcess (const std::function<int()>& fn)
{
    const auto pid = ::fork();

    if (pid == 0)
        ::_exit (fn());

    int status = 0;

    if (pid < 0 || ::waitpid (pid, &status, 0) != pid || ! WIFEXITED (status))
        return -1;

    return WEXITSTATUS (status);
}

mode_t typeAt (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}
} // namespace

TEST (SettingsHostile, FirstUseReturnsInTimeWhateverTheFileIs)
{
    const auto folder = velk::settings::folder();
    const auto file = velk::settings::settingsFile();
    const auto pipe = folder.getSiblingFile ("elsewhere-pipe");

    std::string deep = "<PROPERTIES>";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";

    std::string manyKeys = "<PROPERTIES>";
    for (int i = 0; i < 100000; ++i)
        manyKeys += "<VALUE name=\"k" + std::to_string (i) + "\" val=\"1\"/>";
    manyKeys += "</PROPERTIES>";

    const auto writeText = [&] (const std::string& text) { ASSERT_TRUE (file.replaceWithData (text.data(), text.size())); };

    const struct
    {
        const char* label;
        std::function<void()> make;
        bool setAside;   // moved aside as damaged (else left exactly where and what it is)
        mode_t type;     // what lies at the settings file's path afterwards
    } cases[] {
        { "nested 200,000 elements deep", [&] { writeText (deep); }, true, S_IFREG },
        { "100,000 keys", [&] { writeText (manyKeys); }, true, S_IFREG },
        { "a named pipe", [&] { ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0); }, false, S_IFIFO },
        { "a link to a named pipe", [&]
          {
              ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
              ASSERT_TRUE (pipe.createSymbolicLink (file, true));
          }, false, S_IFLNK },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::DeletedAtShutdown::deleteAll(); // the next use makes a new settings object
        folder.deleteRecursively();
        pipe.deleteFile();
        ASSERT_TRUE (folder.createDirectory());
        c.make();

        {
            const kalvex::test::TimeLimit limit (10s, c.label);
            auto* settings = velk::settings::file();
            EXPECT_TRUE (settings->getBoolValue (keys::tooltips, true)) << "the defaults";
            velk::presets::setFavourites ({ "U:New" });
            EXPECT_EQ (velk::presets::favourites(), juce::StringArray ("U:New")) << "kept in memory at least";
        }

        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "settings.damaged*") == 1, c.setAside);
        EXPECT_EQ (typeAt (file), c.type);

        if (c.setAside)
        {
            EXPECT_EQ (readBackFromDisk()->getValue (keys::favourites), "U:New") << "a sound file again";
        }
    }
}

TEST (SettingsHostile, AFileThatCannotBeReadIsNeverWrittenOver)
{
    juce::DeletedAtShutdown::deleteAll();
    writeUsersSettings();

    const auto file = velk::settings::settingsFile();
    const auto before = bytesOf (file);

    // The plug-in's first use of the settings, and a change, in a process that may not
    // read the file: as another user when the tests run as root (who reads anything).
    const auto firstUse = []
    {
        auto* settings = velk::settings::file();
        settings->setValue (keys::quickStartSeen, true);
        velk::presets::setFavourites ({ "U:New" });
        return settings->getBoolValue (keys::quickStartSeen, false) && velk::presets::favourites() == juce::StringArray ("U:New")
                   ? 0 : 1;
    };

    if (::geteuid() == 0)
    {
        // The way down to the folder is open to everybody, the folder writable by all:
        // only the file itself cannot be read.
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        ASSERT_TRUE (velk::settings::folder().isAChildOf (home));

        for (auto f = velk::settings::folder(); f != home.getParentDirectory(); f = f.getParentDirectory())
            ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), 0777), 0);

        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0600), 0);

        EXPECT_EQ (inChildProcess ([&]
        {
            if (::setgid (65534) != 0 || ::setuid (65534) != 0)
                return 99;

            return firstUse();
        }), 0);
    }
    else
    {
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);
        EXPECT_EQ (firstUse(), 0);
        int logged = 0;
        for (const auto& line : juce::StringArray::fromLines (velk::diag::logFile().loadFileAsString()))
            logged += line.contains ("Settings file could not be read") ? 1 : 0;
        EXPECT_EQ (logged, 1) << "logged once";
    }

    ::chmod (file.getFullPathName().toRawUTF8(), 0600);
    EXPECT_EQ (bytesOf (file), before) << "the user's settings are all still there";
}

TEST (SettingsHostile, ALinkedSettingsFileIsWrittenThroughToItsTarget)
{
    juce::DeletedAtShutdown::deleteAll();
    writeUsersSettings();

    const auto file = velk::settings::settingsFile();
    const auto target = file.getParentDirectory().getSiblingFile ("synced").getChildFile ("kalvex-settings.xml");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.moveFileTo (target));
    ASSERT_TRUE (target.createSymbolicLink (file, true));

    velk::settings::file()->setValue (keys::quickStartSeen, true);

    EXPECT_TRUE (file.isSymbolicLink()) << "still the user's link";
    juce::PropertiesFile onTarget (target, velk::settings::options());
    EXPECT_TRUE (onTarget.getBoolValue (keys::quickStartSeen, false));
    EXPECT_EQ (onTarget.getValue (keys::favourites), "U:Mine\nF:Vocal Air");
}

TEST (SettingsHostile, TwoProcessesStarringAtOnceKeepEachOthersFavourites)
{
    juce::DeletedAtShutdown::deleteAll();
    writeUsersSettings();

    // Both read the settings file before either stars anything (two hosts, or a host
    // running plug-ins out of process), then each stars its own presets.
    constexpr int stars = 30;
    const auto star = [] (const juce::String& prefix)
    {
        velk::settings::file();

        for (int i = 0; i < stars; ++i)
        {
            auto list = velk::presets::favourites();
            list.add (prefix + juce::String (i));
            velk::presets::setFavourites (list);
        }

        return 0;
    };

    velk::settings::file();
    const auto pid = ::fork();

    if (pid == 0)
        ::_exit (star ("U:B"));

    star ("U:A");
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    ASSERT_TRUE (WIFEXITED (status));

    juce::DeletedAtShutdown::deleteAll();
    const auto favourites = velk::presets::favourites();
    EXPECT_TRUE (favourites.contains ("U:Mine")) << "what was there before";

    for (int i = 0; i < stars; ++i)
    {
        EXPECT_TRUE (favourites.contains ("U:A" + juce::String (i))) << i;
        EXPECT_TRUE (favourites.contains ("U:B" + juce::String (i))) << i;
    }

    EXPECT_EQ (readBackFromDisk()->getValue (keys::hiddenPresets), "Kick Thump");
}
