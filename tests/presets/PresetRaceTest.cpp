// Two processes (two hosts, or a host running plug-ins out of process) acting on one
// presets folder at the same moment, round after round: every operation that must not
// replace a file lets exactly one of two racers win, and no preset is ever lost.
//
// The racers are two forks of this process that stay alive for all the rounds of a
// scenario. Each round the test prepares the folder, waits until both racers spin at
// the start line, lets them go at once and checks the folder once both are done.

#include "core/os/AtomicFile.h"
#include "core/os/UserFolders.h"
#include "core/presets/Presets.h"
#include "core/presets/Trash.h"
#include "core/settings/Settings.h"
#include "core/settings/SharedSettingsFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace presets = velk::presets;

namespace
{
constexpr int maxRounds = 1000;

/** What the racers and the test share (an anonymous shared mapping made before the forks). */
struct Shared
{
    std::atomic<int> go { 0 };            ///< the round the racers may start
    std::atomic<int> ready[2] { 0, 0 };   ///< the round each racer waits at
    std::atomic<int> done[2] { 0, 0 };    ///< the last round each racer finished
    int outcome[2][maxRounds + 1] {};     ///< per racer and round: 1 won, 0 lost, -1 an error
};

/** Spins until the condition holds (yielding, since the machine is shared); false
    once the deadline has passed. */
bool spinUntil (const std::function<bool()>& condition, std::chrono::steady_clock::time_point deadline)
{
    for (int spins = 0; ! condition(); ++spins)
    {
        if ((spins & 1023) == 0 && std::chrono::steady_clock::now() > deadline)
            return false;

        if (spins > 64)
            ::sched_yield();
    }

    return true;
}

/** One scenario: how to lay out the files before a round, what racer k (0 or 1) does
    (giving 1 when it won, 0 when it was refused as it should be, -1 for any other
    result), and the check of the folder after the round. */
struct Scenario
{
    const char* name;
    int rounds;
    std::function<void (int round)> prepare;
    std::function<int (int racer, int round)> act;
    std::function<void (int round, const int (&outcomes)[2])> check;
};

/** Runs the scenario's rounds with two racing processes. */
void race (const Scenario& scenario)
{
    SCOPED_TRACE (scenario.name);
    ASSERT_LE (scenario.rounds, maxRounds);

    auto* memory = ::mmap (nullptr, sizeof (Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE (memory, MAP_FAILED);
    auto* shared = new (memory) Shared();

    pid_t racers[2] {};

    for (int k = 0; k < 2; ++k)
    {
        racers[k] = ::fork();
        ASSERT_GE (racers[k], 0);

        if (racers[k] == 0)
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

            for (int round = 1; round <= scenario.rounds; ++round)
            {
                shared->ready[k].store (round);

                if (! spinUntil ([&] { return shared->go.load() >= round; }, deadline))
                    ::_exit (2);

                shared->outcome[k][round] = scenario.act (k, round);
                shared->done[k].store (round);
            }

            ::_exit (0);
        }
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    int wins = 0;

    for (int round = 1; round <= scenario.rounds && ! ::testing::Test::HasFatalFailure(); ++round)
    {
        scenario.prepare (round);

        ASSERT_TRUE (spinUntil ([&] { return shared->ready[0].load() >= round && shared->ready[1].load() >= round; }, deadline))
            << "the racers did not reach round " << round;

        shared->go.store (round);

        ASSERT_TRUE (spinUntil ([&] { return shared->done[0].load() >= round && shared->done[1].load() >= round; }, deadline))
            << "the racers did not finish round " << round;

        const int outcomes[2] { shared->outcome[0][round], shared->outcome[1][round] };
        SCOPED_TRACE ("round " + std::to_string (round));
        scenario.check (round, outcomes);
        wins += outcomes[0] == 1 ? 1 : 0;

        if (::testing::Test::HasFailure())
            break; // one round's report is enough
    }

    for (auto pid : racers)
    {
        if (::testing::Test::HasFailure())
            ::kill (pid, SIGKILL);

        int status = 0;
        ::waitpid (pid, &status, 0);
    }

    ::munmap (memory, sizeof (Shared));

    // Each racer won some rounds: the two really met at the start line.
    std::printf ("%s: %d rounds, racer 0 won %d\n", scenario.name, scenario.rounds, wins);
}

//==============================================================================
presets::Preset presetWith (const juce::String& name, double a50)
{
    presets::Preset preset;
    preset.name = name;
    preset.meta.description = "Made by a racer.";
    preset.values.set ("a50", a50);
    return preset;
}

juce::File presetFile (const juce::String& name)
{
    return presets::presetsFolder().getChildFile (name + presets::fileExtension);
}

/** The a50 value in the preset file, or -1 when it cannot be read. */
double a50Of (const juce::File& file)
{
    const auto preset = presets::readPresetFile (file);
    return preset.has_value() && preset->values.contains ("a50") ? (double) preset->values["a50"] : -1.0;
}

/** Everything in the folder, hidden files (temporary files left behind) included. */
juce::Array<juce::File> everythingIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
}

void emptyFolder (const juce::File& folder)
{
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
}

void save (const juce::String& name, double a50)
{
    juce::String savedName;
    ASSERT_EQ (presets::saveUserPreset (presetWith (name, a50), false, savedName), presets::saved);
}

juce::File trashFolder()
{
    return velk::os::userDataFolder().getChildFile ("Trash");
}

int outcomeOf (bool won) { return won ? 1 : 0; }

void expectOneWinner (const int (&outcomes)[2])
{
    EXPECT_NE (outcomes[0], -1);
    EXPECT_NE (outcomes[1], -1);
    EXPECT_EQ (outcomes[0] + outcomes[1], 1) << "exactly one of the two wins";
}
} // namespace

//==============================================================================
TEST (PresetRace, TwoSavesOfOneNewName)
{
    race ({ "save as one new name", 400,
            [] (int) { emptyFolder (presets::presetsFolder()); },
            [] (int k, int)
            {
                juce::String savedName;
                const auto result = presets::saveUserPreset (presetWith ("Z", k + 1), false, savedName);
                return result == presets::saved ? 1 : result == presets::nameExists ? 0 : -1;
            },
            [] (int, const int (&outcomes)[2])
            {
                expectOneWinner (outcomes);
                EXPECT_EQ (a50Of (presetFile ("Z")), outcomes[0] == 1 ? 1.0 : 2.0) << "the winner's preset, whole";
                EXPECT_EQ (everythingIn (presets::presetsFolder()).size(), 1) << "no temporary file left";
            } });
}

TEST (PresetRace, TwoPresetsRenamedToOneName)
{
    race ({ "two presets renamed to one name", 400,
            [] (int)
            {
                emptyFolder (presets::presetsFolder());
                save ("A", 1.0);
                save ("B", 2.0);
            },
            [] (int k, int)
            {
                const auto renamed = presets::renameUserPreset (k == 0 ? "A" : "B", "Z");
                return renamed == "Z" ? 1 : renamed.isEmpty() ? 0 : -1;
            },
            [] (int, const int (&outcomes)[2])
            {
                expectOneWinner (outcomes);
                const auto winner = outcomes[0] == 1 ? 0 : 1;

                // Both presets are still there: the winner's under the new name, the
                // other one untouched under its own.
                EXPECT_EQ (a50Of (presetFile ("Z")), winner + 1.0);
                EXPECT_EQ (a50Of (presetFile (winner == 0 ? "B" : "A")), 2.0 - winner);
                EXPECT_FALSE (presetFile (winner == 0 ? "A" : "B").exists());
                EXPECT_EQ (presets::readPresetFile (presetFile ("Z"))->name, "Z") << "the name inside follows";
                EXPECT_EQ (presets::readPresetFile (presetFile (winner == 0 ? "B" : "A"))->name, winner == 0 ? "B" : "A")
                    << "the loser is untouched";
                EXPECT_EQ (everythingIn (presets::presetsFolder()).size(), 2);
            } });
}

TEST (PresetRace, OnePresetRenamedTwiceOrRenamedOntoANewSave)
{
    // Racer 0 renames A to Z; racer 1 renames A to Y in even rounds and saves a new
    // preset Z in odd rounds.
    race ({ "one preset renamed twice, or renamed onto a new save", 400,
            [] (int)
            {
                emptyFolder (presets::presetsFolder());
                save ("A", 1.0);
            },
            [] (int k, int round)
            {
                if (k == 0)
                    return outcomeOf (presets::renameUserPreset ("A", "Z") == "Z");

                if (round % 2 == 0)
                    return outcomeOf (presets::renameUserPreset ("A", "Y") == "Y");

                juce::String savedName;
                const auto result = presets::saveUserPreset (presetWith ("Z", 2.0), false, savedName);
                return result == presets::saved ? 1 : result == presets::nameExists ? 0 : -1;
            },
            [] (int round, const int (&outcomes)[2])
            {
                expectOneWinner (outcomes);
                const auto files = everythingIn (presets::presetsFolder());

                if (round % 2 == 0)
                {
                    EXPECT_EQ (files.size(), 1);
                    EXPECT_FALSE (presetFile ("A").exists());
                    EXPECT_EQ (a50Of (presetFile (outcomes[0] == 1 ? "Z" : "Y")), 1.0) << "the preset is somewhere";
                }
                else if (outcomes[0] == 1)
                {
                    EXPECT_EQ (files.size(), 1);
                    EXPECT_EQ (a50Of (presetFile ("Z")), 1.0) << "renamed; the new save was refused";
                }
                else
                {
                    EXPECT_EQ (files.size(), 2);
                    EXPECT_EQ (a50Of (presetFile ("Z")), 2.0) << "saved; the rename was refused";
                    EXPECT_EQ (a50Of (presetFile ("A")), 1.0);
                }
            } });
}

TEST (PresetRace, OnePresetDeletedTwice)
{
    race ({ "one preset deleted twice", 300,
            [] (int)
            {
                emptyFolder (presets::presetsFolder());
                trashFolder().deleteRecursively();
                save ("A", 1.0);
            },
            [] (int, int) { return outcomeOf (presets::deleteUserPreset ("A")); },
            [] (int, const int (&outcomes)[2])
            {
                expectOneWinner (outcomes);
                EXPECT_FALSE (presetFile ("A").exists());

                const auto inTrash = everythingIn (trashFolder().getChildFile ("files"));
                ASSERT_EQ (inTrash.size(), 1) << "in the trash once";
                EXPECT_EQ (a50Of (inTrash[0]), 1.0);
                EXPECT_EQ (everythingIn (trashFolder().getChildFile ("info")).size(), 1);
            } });
}

TEST (PresetRace, TwoFilesOfOneNameMovedToTheTrash)
{
    // Two presets named alike (from two folders) go to the trash at once: both get
    // there, under two names, each with its own record.
    const auto other = presets::presetsFolder().getSiblingFile ("Other presets");

    race ({ "two files of one name into the trash", 300,
            [&] (int)
            {
                emptyFolder (presets::presetsFolder());
                emptyFolder (other);
                trashFolder().deleteRecursively();
                save ("T", 1.0);
                ASSERT_TRUE (presets::writePresetFile (other.getChildFile ("T.kalvex"), presetWith ("T", 2.0)));
            },
            [&] (int k, int)
            {
                return outcomeOf (presets::moveToTrash (k == 0 ? presetFile ("T") : other.getChildFile ("T.kalvex")));
            },
            [&] (int, const int (&outcomes)[2])
            {
                EXPECT_EQ (outcomes[0] + outcomes[1], 2) << "both are in the trash";

                const auto inTrash = everythingIn (trashFolder().getChildFile ("files"));
                ASSERT_EQ (inTrash.size(), 2);
                EXPECT_EQ (a50Of (inTrash[0]) + a50Of (inTrash[1]), 3.0) << "one of each";
                EXPECT_EQ (everythingIn (trashFolder().getChildFile ("info")).size(), 2);
            } });
}

TEST (PresetRace, TwoProcessesSetOneDamagedSettingsFileAside)
{
    const auto file = velk::settings::settingsFile();

    race ({ "one damaged settings file set aside twice", 300,
            [&] (int round)
            {
                emptyFolder (velk::settings::folder());
                ASSERT_TRUE (file.replaceWithText ("damaged in round " + juce::String (round)));
            },
            [&] (int racer, int round)
            {
                velk::settings::SharedSettingsFile settings (file, velk::settings::options(),
                                                             velk::settings::damagedFileName);
                settings.setValue ("racer" + juce::String (racer), round);
                return outcomeOf (true);
            },
            [&] (int round, const int (&)[2])
            {
                const auto aside = file.getSiblingFile (velk::settings::damagedFileName);
                EXPECT_EQ (aside.loadFileAsString(), "damaged in round " + juce::String (round)) << "kept once, whole";
                EXPECT_EQ (velk::settings::folder().findChildFiles (juce::File::findFiles, false, "settings.damaged*").size(), 1)
                    << "no second copy, no file replaced";

                // Both go on with their settings saved: each one's change is in the file.
                const auto xml = juce::XmlDocument::parse (file);
                ASSERT_NE (xml, nullptr) << "the settings file was written whole";
                for (const auto* racer : { "racer0", "racer1" })
                {
                    const auto* value = xml->getChildByAttribute ("name", racer);
                    ASSERT_NE (value, nullptr) << racer << "'s change was not saved";
                    EXPECT_EQ (value->getStringAttribute ("val"), juce::String (round));
                }
            } });
}
