// The settings file as a hostile user, a careless system or a second process leaves
// it: every first use returns in time, nothing that could not be read is written
// over, and two processes never undo each other's changes.

#include "online/Diagnostics.h"
#include "core/presets/Presets.h"
#include "core/settings/Settings.h"
#include "core/text/XmlReader.h"

#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <string>
#include <thread>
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
        // JUCE's one-line writer, which turns a value held as XML into text, crashed on it.
        { "a value held as XML with an element after a text piece",
          [&] { writeText ("<PROPERTIES><VALUE name=\"x\"><A>text<B><C/></B></A></VALUE></PROPERTIES>"); }, false, S_IFREG },
        { "a character reference left open before a value of start tags",
          [&] { writeText ("<PROPERTIES a=\"&#x\" b=\">" + deep.substr (12, 90000) + "\"/>"); }, true, S_IFREG },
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

namespace
{
/** The lines of the log that hold the text. */
int logLinesWith (const juce::String& text)
{
    int count = 0;

    for (const auto& line : juce::StringArray::fromLines (velk::diag::logFile().loadFileAsString()))
        count += line.contains (text) ? 1 : 0;

    return count;
}

/** Waits up to the time for the condition, checking every 20 ms. */
bool within (std::chrono::milliseconds limit, const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + limit;

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return true;
}

/** Another process that holds the settings lock for the time given, from the moment
    this returns (it says when it has the lock through a pipe). */
pid_t holdLockInAnotherProcess (int milliseconds)
{
    const auto lockFile = velk::settings::settingsFile().getSiblingFile ("settings.lock").getFullPathName();
    int ready[2];

    if (::pipe (ready) != 0)
        return -1;

    const auto pid = ::fork();

    if (pid == 0)
    {
        const auto fd = ::open (lockFile.toRawUTF8(), O_RDWR | O_CREAT, 0600);

        if (fd < 0 || ::flock (fd, LOCK_EX) != 0)
            ::_exit (1);

        const char byte = 1;
        [[maybe_unused]] const auto sent = ::write (ready[1], &byte, 1);
        ::usleep ((useconds_t) milliseconds * 1000);
        ::_exit (0);
    }

    char byte = 0;
    ::close (ready[1]);
    const auto got = ::read (ready[0], &byte, 1);
    ::close (ready[0]);
    return got == 1 ? pid : -1;
}

bool exitedCleanly (pid_t pid)
{
    int status = 0;
    return ::waitpid (pid, &status, 0) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace

TEST (SettingsHostile, AChangeMadeWhileAnotherProcessHoldsTheLockIsWrittenOnceItIsFree)
{
    juce::DeletedAtShutdown::deleteAll();
    writeUsersSettings();
    auto* settings = velk::settings::file();

    const auto holder = holdLockInAnotherProcess (4000);
    ASSERT_GT (holder, 0);

    // The first change waits for the lock as long as a writer may hold it, then stays
    // in memory; later ones no longer wait at all.
    settings->setValue (keys::tooltips, true);
    const auto start = std::chrono::steady_clock::now();
    velk::presets::setFavourites ({ "U:Mine", "F:Vocal Air", "U:While locked" });
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::milliseconds (500)) << "no second wait";

    EXPECT_TRUE (settings->getBoolValue (keys::tooltips, false)) << "in memory meanwhile";
    EXPECT_FALSE (readBackFromDisk()->getBoolValue (keys::tooltips, true)) << "not yet on disk: the lock is held";
    EXPECT_EQ (logLinesWith ("locked by another process"), 1);

    // Once the other process lets go, both changes reach the disk, with no further change.
    ASSERT_TRUE (exitedCleanly (holder));
    EXPECT_TRUE (within (std::chrono::seconds (3), [] { return readBackFromDisk()->getBoolValue (keys::tooltips, false); }));
    EXPECT_EQ (readBackFromDisk()->getValue (keys::favourites), "U:Mine\nF:Vocal Air\nU:While locked");
    EXPECT_EQ (readBackFromDisk()->getValue (keys::hiddenPresets), "Kick Thump") << "what was there before";
    EXPECT_EQ (logLinesWith ("Settings lock free again"), 1);
}

TEST (SettingsHostile, ChangesTheLockKeptFromTheDiskUntilTheEndAreReported)
{
    juce::DeletedAtShutdown::deleteAll();
    writeUsersSettings();
    velk::settings::file();

    const auto holder = holdLockInAnotherProcess (8000);
    ASSERT_GT (holder, 0);

    velk::settings::file()->setValue (keys::tooltips, true);
    juce::DeletedAtShutdown::deleteAll(); // the plug-in closes while the lock is still held

    EXPECT_EQ (logLinesWith ("Settings changes not saved"), 1);
    EXPECT_FALSE (readBackFromDisk()->getBoolValue (keys::tooltips, true));
    ::kill (holder, SIGTERM);
    ::waitpid (holder, nullptr, 0);
}

TEST (SettingsHostile, ALockFileThatIsAnotherUsersHoldsNoChangeBack)
{
    // The lock file belongs to someone else (root here, or an unopenable file when the
    // tests do not run as root); the process that changes a setting is another user.
    const struct { const char* label; mode_t mode; bool writtenAtOnce; } cases[] {
        { "readable by all", 0644, true },
        { "readable by its owner alone", 0600, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        juce::DeletedAtShutdown::deleteAll();
        velk::settings::folder().deleteRecursively();
        writeUsersSettings();

        const auto lockFile = velk::settings::settingsFile().getSiblingFile ("settings.lock");
        ASSERT_TRUE (lockFile.create());
        const auto* lockPath = lockFile.getFullPathName().toRawUTF8();
        const auto asRoot = ::geteuid() == 0;
        ASSERT_EQ (::chmod (lockPath, asRoot ? c.mode : (c.mode & 0400 ? c.mode : 0)), 0);

        if (asRoot)
        {
            const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
            for (auto f = velk::settings::folder(); f != home.getParentDirectory(); f = f.getParentDirectory())
                ASSERT_EQ (::chmod (f.getFullPathName().toRawUTF8(), 0777), 0);

            ASSERT_EQ (::chmod (velk::settings::settingsFile().getFullPathName().toRawUTF8(), 0666), 0);
        }

        int changed[2], fixed[2];
        ASSERT_EQ (::pipe (changed), 0);
        ASSERT_EQ (::pipe (fixed), 0);

        const auto pid = ::fork();

        if (pid == 0)
        {
            if (asRoot && (::setgid (65534) != 0 || ::setuid (65534) != 0))
                ::_exit (99);

            velk::settings::file()->setValue (keys::quickStartSeen, true);
            const auto atOnce = readBackFromDisk()->getBoolValue (keys::quickStartSeen, false);

            // Tell the parent, and wait until it has made the lock file usable.
            char byte = 1;
            if (::write (changed[1], &byte, 1) != 1 || ::read (fixed[0], &byte, 1) != 1)
                ::_exit (98);

            const auto later = within (std::chrono::seconds (3), [] { return readBackFromDisk()->getBoolValue (keys::quickStartSeen, false); });
            const auto logged = logLinesWith ("cannot be opened or locked") == (atOnce ? 0 : 1);
            juce::DeletedAtShutdown::deleteAll(); // the settings object, and its retry with it
            ::_exit (atOnce != c.writtenAtOnce ? 1 : ! later ? 2 : ! logged ? 3 : 0);
        }

        char byte = 0;
        ASSERT_EQ (::read (changed[0], &byte, 1), 1);
        ASSERT_EQ (::chmod (lockPath, 0666), 0);
        ASSERT_EQ (::write (fixed[1], &byte, 1), 1);

        int status = 0;
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        ASSERT_TRUE (WIFEXITED (status));
        EXPECT_EQ (WEXITSTATUS (status), 0) << "1: written at once or not, 2: not written once usable, 3: not logged";

        for (auto* fd : { changed, fixed })
        {
            ::close (fd[0]);
            ::close (fd[1]);
        }
    }
}

TEST (SettingsHostile, AFileOfOtherKeysUpToTheLimitStaysReadableAfterAChange)
{
    // Someone else's keys, as many as the reader takes (the root and 4,095 entries):
    // the plug-in's own change must not take the file past what it reads again.
    juce::DeletedAtShutdown::deleteAll();
    std::string text = "<PROPERTIES>";
    for (int i = 0; i < velk::text::maxXmlElements - 1; ++i)
        text += "<VALUE name=\"k" + std::to_string (i) + "\" val=\"1\"/>";
    text += "</PROPERTIES>";

    ASSERT_TRUE (velk::settings::folder().createDirectory());
    ASSERT_TRUE (velk::settings::settingsFile().replaceWithData (text.data(), text.size()));

    velk::settings::file()->setValue (keys::tooltips, false);
    juce::DeletedAtShutdown::deleteAll();

    auto* again = velk::settings::file();
    EXPECT_FALSE (velk::settings::folder().getChildFile (velk::settings::damagedFileName).exists()) << "read, not set aside";
    EXPECT_FALSE (again->getBoolValue (keys::tooltips, true)) << "the change is there";
    EXPECT_EQ (again->getAllProperties().size(), velk::text::maxXmlElements - 1) << "one key of someone else's made room";
    EXPECT_TRUE (again->containsKey ("k0"));
}

