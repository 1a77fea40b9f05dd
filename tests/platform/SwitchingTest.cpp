// Preset loads, steps, A/B slots and undo/redo as the platform runs them: undo
// transactions, the queue, and the switching rule behind the declick gate.

#include "PlatformFixture.h"
#include "support/ManualClock.h"

#include "core/factory/FactoryPresets.h"
#include "core/presets/Presets.h"

#include <thread>

using namespace kalvex::test;

namespace
{
/** Holds the clock, so that it is built before the processor that reads it. */
struct StoppedTime
{
    ManualClock clock;
};

/** The platform on a clock that moves only when a test moves it: "just now" stays
    now however slowly the test runs. */
class Switching : private StoppedTime, public PlatformFixture
{
protected:
    // Base classes are built in the order the class lists them, so StoppedTime has to stay in
    // front of PlatformFixture. With the two swapped, the fixture would be handed a clock that
    // does not exist yet.
    Switching() : PlatformFixture (StoppedTime::clock) {}

    // StoppedTime is a private base, so the classes that TEST_F derives from this one could not
    // name its member. This protected reference lets test bodies move the clock.
    ManualClock& clock = StoppedTime::clock;

    /** Makes the audio live: a block rendered just now. 4096 samples at 48 kHz keep it
        live for 341 ms and let a waiting switch time out only after 261 ms. */
    void playAudio() { renderBlock (4096); }

    /** Plays until the gate has silenced the output, then lets the timer run the queue. */
    void reachSilenceAndRun()
    {
        // Call this with a switch armed. The block gives the gate time to fade out, and the check
        // asks about the current arm generation, so the tick that follows finds the silence the
        // queue is waiting for.
        renderBlock (4096);
        EXPECT_TRUE (platform.gate.hasBeenSilentFor (platform.gate.armGeneration()));
        tick();
    }

    // The file is named after name, while storedName goes inside it and falls back to name when
    // empty. Passing two different names shows which of them a load uses.
    void writeUserPreset (const juce::String& name, std::initializer_list<std::pair<const char*, double>> values,
                          const juce::String& storedName = {})
    {
        velk::presets::Preset preset;
        preset.name = storedName.isNotEmpty() ? storedName : name;

        for (const auto& [id, value] : values)
            preset.values.set (id, value);

        // Some tests delete the whole presets folder, so it is created anew before each write. A
        // failing ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE (velk::presets::presetsFolder().createDirectory());
        ASSERT_TRUE (velk::presets::writePresetFile (velk::presets::presetsFolder().getChildFile (name + ".kalvex"), preset));
    }

    // The list starts with the newest transaction, so expected arrays read backwards in time.
    juce::StringArray transactions() { return undoManager().getUndoDescriptions(); }
};
} // namespace

//==============================================================================
TEST_F (Switching, KnobTurnsAndAPresetLoadAreTransactions)
{
    turn ("a50", 2.0f);
    turn ("a130", 3.0f);
    ASSERT_TRUE (platform.loadFactoryByName ("Vocal Air"));

    // Each knob turn opened a transaction of its own without a name, hence the two empty strings
    // below the named preset load.
    EXPECT_EQ (transactions(), juce::StringArray ({ "Preset: Vocal Air", "", "" }));
    EXPECT_EQ (plain ("a50"), 0.0f) << "a value the row does not name takes its default";
    EXPECT_EQ (plain ("a12k"), 4.0f);
    EXPECT_EQ (platform.currentProgram(), 1);
    EXPECT_EQ (velk::presets::recentPresets(), juce::StringArray ({ "F:Vocal Air" }));

    // Counted after the load, so that the later checks see only what undo and redo send to the
    // host.
    const auto notified = hostDisplay.programChanges;
    platform.undo();
    EXPECT_EQ (plain ("a50"), 2.0f);
    EXPECT_EQ (plain ("a130"), 3.0f);
    EXPECT_EQ (plain ("a12k"), 0.0f);
    EXPECT_EQ (platform.presetName(), "Init");
    EXPECT_EQ (platform.currentProgram(), 0);
    EXPECT_EQ (hostDisplay.programChanges, notified + 1);

    // This takes back only the second knob turn: a130 returns to 0 while a50 keeps its 2.
    platform.undo();
    EXPECT_EQ (plain ("a130"), 0.0f);
    EXPECT_EQ (plain ("a50"), 2.0f);

    platform.redo();
    platform.redo();
    EXPECT_EQ (platform.presetName(), "Vocal Air");
    EXPECT_EQ (plain ("a12k"), 4.0f);
    // Four history moves gave two notifications: undoing and redoing the preset load changed the
    // program, while undoing and redoing the a130 turn did not.
    EXPECT_EQ (hostDisplay.programChanges, notified + 2);
    EXPECT_FALSE (platform.canRedo());

    // Undo writes no new transaction of its own.
    pump (100);
    EXPECT_TRUE (platform.canUndo());
    EXPECT_FALSE (platform.canRedo());
    // Still the two knob turns and the load. Had undo or redo recorded anything, there would be
    // more than three, or the redo list would have been cut off.
    EXPECT_EQ (transactions().size(), 3);
}

TEST_F (Switching, ReloadingTheLoadedPresetUnchangedRecordsNothingAndDoesNotWait)
{
    platform.loadFactoryByName ("Kick Thump");
    // The first load is itself undoable. Clearing it makes the canUndo check below speak for the
    // second load alone.
    undoManager().clearUndoHistory();

    // Without live audio no load would wait, and the check that nothing is armed would pass
    // whatever the reload did.
    playAudio();
    platform.loadFactoryByName ("Kick Thump");
    EXPECT_FALSE (platform.isSwitchArmed());
    EXPECT_FALSE (platform.canUndo());
}

TEST_F (Switching, LoadsThatFailQueueNothing)
{
    // Program numbers are checked at both ends: 60 lies past the last row and -1 before the first.
    EXPECT_FALSE (platform.loadFactory (60, true));
    EXPECT_FALSE (platform.loadFactory (-1, true));
    // Factory names match by exact case: "Kick Thump" loads elsewhere in these tests, and this
    // spelling is refused.
    EXPECT_FALSE (platform.loadFactoryByName ("kick thump"));
    EXPECT_FALSE (platform.loadUserPreset (""));
    EXPECT_FALSE (platform.loadUserPreset ("missing"));
    EXPECT_FALSE (platform.loadUserPreset ("../../settings"));
    EXPECT_FALSE (platform.loadPresetFile (juce::File()));
    // A refused load leaves no trace, neither a transaction to undo nor an entry in the recent
    // list.
    EXPECT_FALSE (platform.canUndo());
    EXPECT_TRUE (velk::presets::recentPresets().isEmpty());
}

TEST_F (Switching, PresetFilesAreNamedByWhereTheyLie)
{
    // Three kinds of value in one file: a320 is an ordinary parameter that must arrive, while
    // bypass and os are excluded and must keep what they had, so os stays at 1 although the file
    // says 2.
    writeUserPreset ("Warm Keys", { { "a320", 2.0 }, { "bypass", 1.0 }, { "os", 2.0 } }, "Something else");
    ASSERT_TRUE (platform.loadUserPreset ("Warm Keys"));
    EXPECT_EQ (platform.presetName(), "Warm Keys") << "a user preset is named after its file";
    EXPECT_EQ (platform.presetBank(), 1);
    EXPECT_EQ (plain ("a320"), 2.0f);
    EXPECT_EQ (plain ("bypass"), 0.0f) << "excluded parameters are never set from presets";
    EXPECT_EQ (plain ("os"), 1.0f);
    EXPECT_EQ (velk::presets::recentPresets(), juce::StringArray ({ "U:Warm Keys" }));

    const auto elsewhere = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("outside.kalvex");
    const auto cleanup = [&] { elsewhere.deleteFile(); };
    velk::presets::Preset blank;
    // A name made only of spaces counts as no name, so the load falls back to the file name
    // without its extension.
    blank.name = "   ";
    blank.values.set ("a800", -3.0);
    ASSERT_TRUE (velk::presets::writePresetFile (elsewhere, blank));

    ASSERT_TRUE (platform.loadPresetFile (elsewhere));
    EXPECT_EQ (platform.presetName(), "outside");
    EXPECT_EQ (platform.presetBank(), 2);
    EXPECT_EQ (plain ("a800"), -3.0f);
    // The user preset had set a320 to 2. This file does not mention it, so it returns to its
    // default instead of carrying over.
    EXPECT_EQ (plain ("a320"), 0.0f);

    velk::presets::Preset named;
    // The spaces around the name are there to be trimmed on loading.
    named.name = " Named Inside ";
    ASSERT_TRUE (velk::presets::writePresetFile (elsewhere, named));
    ASSERT_TRUE (platform.loadPresetFile (elsewhere));
    EXPECT_EQ (platform.presetName(), "Named Inside");
    // The one entry is "U:Warm Keys" from the first load; the two loads from outside the presets
    // folder added nothing.
    EXPECT_EQ (velk::presets::recentPresets().size(), 1) << "file presets are not recent presets";
    cleanup();
}

//==============================================================================
TEST_F (Switching, StepsWrapAroundFactoryAndUserPresets)
{
    // One step from a given identity. In an identity and in expectedBank, bank 0 is a factory
    // preset, 1 a user preset and 2 a preset loaded from a file elsewhere.
    struct Case
    {
        const char* what;
        juce::StringArray hidden;
        bool showHidden;
        bool withUserPresets;
        vindral::Platform::Identity from;
        int delta;
        const char* expectedName;
        int expectedBank;
    };

    // Names are added without a filter. The case that hides them all still expects a step to land
    // on Init, so hiding must not leave the list empty.
    const auto allButInit = []
    {
        juce::StringArray names;
        for (const auto& row : kalvex::factoryTable())
            names.add (row.name);
        return names;
    }();

    // A current row that is hidden counts as not in the list: stepping back from hidden "Vocal
    // Air" gives the last row, "Tilt Bright", and not its neighbour Init. The steps of 121 and
    // -121 must land where 1 and -1 do, which holds because the length of the full factory list
    // divides 120.
    const Case cases[] {
        { "next from Init", {}, false, false, { "Init", 0, 0 }, 1, "Vocal Air", 0 },
        { "previous from Init wraps to the last factory row", {}, false, false, { "Init", 0, 0 }, -1, "Tilt Bright", 0 },
        { "next from the last factory row wraps to Init", {}, false, false, { "Tilt Bright", 0, 0 }, 1, "Init", 0 },
        { "user presets follow the factory list", {}, false, true, { "Tilt Bright", 0, 0 }, 1, "alpha", 1 },
        { "previous from Init reaches the last user preset", {}, false, true, { "Init", 0, 0 }, -1, "beta 10", 1 },
        { "natural order: beta 2 before beta 10", {}, false, true, { "beta 2", 1, 0 }, 1, "beta 10", 1 },
        { "next from the last user preset wraps to Init", {}, false, true, { "beta 10", 1, 0 }, 1, "Init", 0 },
        { "a name not in the list: next is the first", {}, false, true, { "gone", 1, 0 }, 1, "Init", 0 },
        { "a name not in the list: previous is the last", {}, false, true, { "gone", 1, 0 }, -1, "beta 10", 1 },
        { "a user name held as a file preset is not that entry", {}, false, true, { "alpha", 2, 0 }, 1, "Init", 0 },
        { "hidden rows are skipped", { "Vocal Air" }, false, false, { "Init", 0, 0 }, 1, "Vocal Presence", 0 },
        { "unless hidden rows are shown", { "Vocal Air" }, true, false, { "Init", 0, 0 }, 1, "Vocal Air", 0 },
        { "from a hidden current row", { "Vocal Air" }, false, false, { "Vocal Air", 0, 0 }, -1, "Tilt Bright", 0 },
        { "large steps wrap as often as needed", {}, false, false, { "Init", 0, 0 }, 121, "Vocal Air", 0 },
        { "large steps backwards", {}, false, false, { "Init", 0, 0 }, -121, "Tilt Bright", 0 },
        { "only Init left", allButInit, false, false, { "Init", 0, 0 }, 1, "Init", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Preset files, the hidden list and the show-hidden flag outlive a single step, so each
        // case sets all three again; otherwise one case would change the list the next one walks.
        velk::presets::presetsFolder().deleteRecursively();
        velk::presets::writeList ("hiddenPresets", c.hidden);
        velk::presets::setShowHidden (c.showHidden);

        if (c.withUserPresets)
        {
            // Written out of order on purpose: the expected sequence alpha, beta 2, beta 10 can
            // then come neither from the order of writing nor from plain text sorting, which would
            // put "beta 10" before "beta 2".
            writeUserPreset ("beta 10", { { "a5k", 1.0 } });
            writeUserPreset ("alpha", { { "a5k", 2.0 } });
            writeUserPreset ("beta 2", { { "a5k", 3.0 } });
        }

        platform.loadInit();
        // Changes only the identity and loads no values. The parameters stay at Init, so a value
        // found after the step was brought by the step.
        platform.setIdentity (c.from, false);
        undoManager().clearUndoHistory();

        platform.step (c.delta);
        EXPECT_EQ (platform.presetName(), c.expectedName);
        EXPECT_EQ (platform.presetBank(), c.expectedBank);

        if (juce::String (c.expectedName) == "alpha")
        {
            // Each user file holds a different a5k, so 2 proves that alpha's file was read and not
            // merely its name taken.
            EXPECT_EQ (plain ("a5k"), 2.0f);
        }

        // True only for the case with nothing but Init left, where the step reapplies what is
        // already loaded.
        if (juce::String (c.expectedName) == "Init" && juce::String (c.from.name) == "Init")
        {
            EXPECT_FALSE (platform.canUndo()) << "reapplying Init unchanged records nothing";
        }
    }

    platform.setIdentity ({ "Init", 0, 0 }, false);
    const auto before = platform.identity().name;
    // A step of zero must leave the identity alone.
    platform.step (0);
    EXPECT_EQ (platform.presetName(), before);
}

TEST_F (Switching, StepsMarkRecentButNotInit)
{
    // Goes to "Vocal Air" and back to Init; only the first of the two loads is entered as recent.
    platform.step (1);
    platform.step (-1);
    EXPECT_EQ (velk::presets::recentPresets(), juce::StringArray ({ "F:Vocal Air" }));
}

//==============================================================================
TEST_F (Switching, FirstSwitchToAnEmptySlotCopiesTheCurrentSettings)
{
    turn ("a800", 5.0f);
    platform.loadFactoryByName ("Snare Crack");
    // The load has replaced the earlier turn, so the value the slots must hold is set again here.
    // What gets copied is the current state, knob changes included.
    turn ("a800", 5.0f);
    const auto before = transactions().size();

    platform.selectSlot (1);

    EXPECT_EQ (platform.activeSlot(), 1);
    EXPECT_EQ (platform.presetName(), "Snare Crack");
    EXPECT_EQ (plain ("a800"), 5.0f);
    EXPECT_EQ (transactions().size(), before + 1);
    EXPECT_EQ (undoManager().getUndoDescription(), "A/B: B");
    // The label points from the active slot to the other one. The bytes are a right arrow in
    // UTF-8, and the space after them is needed: A and B are hex digits and would otherwise be
    // read as part of the last escape.
    EXPECT_EQ (platform.copyLabel(), juce::String (juce::CharPointer_UTF8 ("B \xe2\x86\x92 A")));

    for (int s = 0; s < 2; ++s)
    {
        const auto slot = platform.slot (s);
        EXPECT_TRUE (slot.filled);
        EXPECT_EQ (slot.target.name, "Snare Crack");
        EXPECT_EQ ((double) slot.target.values["a800"], 5.0);
        // Like presets, slots do not store excluded parameters, so switching slots leaves bypass
        // as it is.
        EXPECT_FALSE (slot.target.values.contains ("bypass"));
    }

    // Now both are filled: going back to A waits while audio plays, even with equal values.
    playAudio();
    platform.selectSlot (0);
    EXPECT_TRUE (platform.isSwitchArmed());
    // While the switch waits, the old slot stays the active one; it changes only when the queue
    // runs.
    EXPECT_EQ (platform.activeSlot(), 1);
    reachSilenceAndRun();
    EXPECT_EQ (platform.activeSlot(), 0);
    EXPECT_FALSE (platform.isSwitchArmed());

    // Selecting the active slot does nothing and does not wait.
    playAudio();
    platform.selectSlot (0);
    EXPECT_FALSE (platform.isSwitchArmed());
}

TEST_F (Switching, SlotsKeepTheirOwnSettings)
{
    turn ("a50", 1.0f);
    platform.selectSlot (1);
    turn ("a50", -4.0f);
    platform.loadFactoryByName ("Vocal Body");

    // No audio has been rendered, so these switches run at once and can be checked without a tick.
    // Slot A must return with its own 1, not the -4 turned while B was active.
    platform.selectSlot (0);
    EXPECT_EQ (plain ("a50"), 1.0f);
    EXPECT_EQ (platform.presetName(), "Init");

    platform.selectSlot (1);
    EXPECT_EQ (platform.presetName(), "Vocal Body");
    EXPECT_EQ (plain ("a130"), 1.0f);

    // The latest transaction is the switch to B, so undoing it brings back slot A together with
    // its values.
    platform.undo();
    EXPECT_EQ (platform.activeSlot(), 0);
    EXPECT_EQ (plain ("a50"), 1.0f);
}

TEST_F (Switching, CopyNeverWaitsAndRecordsNothing)
{
    turn ("a2k", 2.0f);
    const auto before = transactions();
    const auto messages = hostDisplay.programChanges;

    playAudio();
    platform.copySlotToOther();

    EXPECT_FALSE (platform.isSwitchArmed());
    EXPECT_EQ (transactions(), before);
    EXPECT_EQ (hostDisplay.programChanges, messages);
    EXPECT_EQ (platform.copyLabel(), juce::String (juce::CharPointer_UTF8 ("A \xe2\x86\x92 B")));
    EXPECT_EQ ((double) platform.slot (1).target.values["a2k"], 2.0);
}

TEST_F (Switching, QueuedActionsRunInOrderInOneSilence)
{
    playAudio();
    platform.step (1);
    ASSERT_TRUE (platform.isSwitchArmed());
    const auto generation = platform.gate.armGeneration();

    // Each step starts from where the previous one ended: Init, "Vocal Air", "Vocal Presence". If
    // the target were worked out now, while Init is still loaded, both steps would land on "Vocal
    // Air".
    platform.step (1);
    platform.copySlotToOther();
    EXPECT_EQ (platform.gate.armGeneration(), generation) << "one fade for all of them";
    EXPECT_FALSE (platform.slot (1).filled) << "the copy waits behind the steps";
    EXPECT_EQ (platform.presetName(), "Init");

    // Not silent yet: the timer keeps waiting.
    tick();
    EXPECT_TRUE (platform.isSwitchArmed());

    reachSilenceAndRun();
    EXPECT_EQ (platform.presetName(), "Vocal Presence");
    EXPECT_EQ (platform.slot (1).target.name, "Vocal Presence");
    // The copy ran after both steps, so it holds a value from "Vocal Presence". The transaction
    // list below has two entries because a copy records none.
    EXPECT_EQ ((double) platform.slot (1).target.values["a2k"], 3.0);
    EXPECT_EQ (platform.gate.releaseGeneration(), generation);
    EXPECT_EQ (transactions(), juce::StringArray ({ "Preset: Vocal Presence", "Preset: Vocal Air" }));
}

TEST_F (Switching, WhichActionsWaitWhileAudioPlays)
{
    struct Case
    {
        const char* what;
        std::function<void (vindral::Platform&)> act;
        bool waits;
    };

    const Case cases[] {
        { "preset load that changes values", [] (auto& p) { p.loadFactoryByName ("Vocal Air"); }, true },
        { "host program change", [] (auto& p) { p.setCurrentProgram (13); }, true },
        { "preset step", [] (auto& p) { p.step (1); }, true },
        { "switch to an empty slot", [] (auto& p) { p.selectSlot (1); }, false },
        { "slot copy", [] (auto& p) { p.copySlotToOther(); }, false },
        { "undo of a knob turn", [] (auto& p) { p.undo(); }, false },
        { "undo with nothing to undo", [] (auto& p) { p.undo(); }, false },
    };

    juce::MemoryBlock initState;
    processor.getStateInformation (initState);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.setStateInformation (initState.getData(), (int) initState.getSize()); // "Init", slots and queue empty

        // Only the knob-turn case matches this prefix; "undo with nothing to undo" must go in
        // without a turn.
        if (juce::String (c.what).startsWith ("undo of"))
            turn ("a50", 3.0f);

        playAudio();
        c.act (platform);
        EXPECT_EQ (platform.isSwitchArmed(), c.waits);

        // Finishes the waiting switch so that the next case does not start with the gate already
        // armed.
        if (platform.isSwitchArmed())
            reachSilenceAndRun();
    }

    // The undo and the redo of a switch wait too.
    platform.loadFactoryByName ("Bass Round");
    playAudio();
    platform.undo();
    EXPECT_TRUE (platform.isSwitchArmed());
    reachSilenceAndRun();
    EXPECT_EQ (platform.presetName(), "Init");

    playAudio();
    platform.redo();
    EXPECT_TRUE (platform.isSwitchArmed());
    reachSilenceAndRun();
    EXPECT_EQ (platform.presetName(), "Bass Round");
}

TEST_F (Switching, SwitchesRunAtOnceWhenTheAudioIsNotLive)
{
    struct Case
    {
        const char* what;
        std::function<void()> setUp;
    };

    // The case without a block has to come first. The clock stands still, so a block rendered by a
    // later case would still count as recent.
    const Case cases[] {
        { "no block rendered lately", [] {} },
        { "\"bypass\" on", [this] { automate ("bypass", 1.0f); playAudio(); } },
        { "offline render", [this] { processor.setNonRealtime (true); playAudio(); } },
        { "bypassed by the host", [this]
          {
              juce::AudioBuffer<float> buffer (2, 4096);
              juce::MidiBuffer midi;
              processor.processBlockBypassed (buffer, midi);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.setUp();
        platform.step (1);
        EXPECT_FALSE (platform.isSwitchArmed());
        // Bypass and offline mode stay set on the processor. Left on, they would make the
        // following cases pass for the wrong reason.
        automate ("bypass", 0.0f);
        processor.setNonRealtime (false);
    }
}

TEST_F (Switching, HostBypassWhileASwitchWaitsLetsItRunWithoutAFade)
{
    playAudio();
    platform.step (1);
    ASSERT_TRUE (platform.isSwitchArmed());

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);
    // One bypassed block counts as silence for the waiting generation, with no fade played through
    // processBlock first.
    EXPECT_TRUE (platform.gate.hasBeenSilentFor (platform.gate.armGeneration()));

    tick();
    EXPECT_FALSE (platform.isSwitchArmed());
    EXPECT_EQ (platform.presetName(), "Vocal Air");

    processor.processBlockBypassed (buffer, midi);
    // With the switch done, the gate must be fully open after one more bypassed block, not partway
    // through a fade.
    EXPECT_EQ (platform.gate.gain(), 1.0f);
}

TEST_F (Switching, AWaitingSwitchGivesUpWaitingWhenTheAudioStops)
{
    playAudio();
    platform.step (1);
    ASSERT_TRUE (platform.isSwitchArmed());

    // No more blocks: once the last one is older than the live window, the next tick runs it.
    clock.advance (340.0);
    ASSERT_TRUE (platform.hadRecentBlock()) << "a 4096-sample block keeps the audio live for 341 ms";
    // 340 + 2 = 342 ms since the last block, just past the 341 ms window, so the two checks sit on
    // either side of its edge.
    clock.advance (2.0);
    ASSERT_FALSE (platform.hadRecentBlock());

    tick();
    EXPECT_FALSE (platform.isSwitchArmed());
    EXPECT_EQ (platform.presetName(), "Vocal Air");
}

//==============================================================================
TEST_F (Switching, LongAutomationIsSplitIntoTransactionsOf256Actions)
{
    // Host automation without gestures, alternating between two parameters so that no
    // change coalesces with the one before.
    int i = 0;
    // Each parameter flips between 1 and 2 at its own turn: a50 = 1, a130 = 1, a50 = 2, a130 = 2,
    // a50 = 1. The counter is shared by all calls, so a later call carries on the pattern and does
    // not write a value that is already set.
    auto automateActions = [this, &i] (int count)
    {
        for (const auto end = i + count; i < end; ++i)
        {
            automate (i % 2 == 0 ? "a50" : "a130", (float) (1 + (i / 2) % 2));
            // Copying the state flushes the parameter values into the tree, so each change becomes
            // an undo action now and not at some later timer run.
            processor.getParameterTree().copyState();
        }
    };

    turn ("a5k", 1.0f);
    automateActions (255);
    // The knob turn before is not counted, so automation does not join its transaction.
    ASSERT_EQ (undoManager().getNumActionsInCurrentTransaction(), 255);
    tick();
    automateActions (1);
    EXPECT_EQ (undoManager().getNumActionsInCurrentTransaction(), 256) << "255 actions stay open";

    tick();
    EXPECT_EQ (undoManager().getNumActionsInCurrentTransaction(), 0) << "256 actions: a new transaction";
    automateActions (1);
    EXPECT_EQ (undoManager().getNumActionsInCurrentTransaction(), 1);

    // Not while a gesture is open (begun on a host thread, which only counts it).
    automateActions (255);
    // Joining the thread makes sure the gesture is counted as open before the tick looks. The
    // transaction is full at 1 + 255 = 256 actions, yet it must stay whole until the gesture ends.
    std::thread ([this] { param ("a800").beginChangeGesture(); }).join();
    tick();
    EXPECT_EQ (undoManager().getNumActionsInCurrentTransaction(), 256);
    std::thread ([this] { param ("a800").endChangeGesture(); }).join();
    // The split was only put off: the first tick after the gesture has ended starts the new
    // transaction.
    tick();
    EXPECT_EQ (undoManager().getNumActionsInCurrentTransaction(), 0);
}
