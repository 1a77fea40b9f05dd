// Host threads that restore state and select programs while the platform's timer,
// host automation and the audio thread run. Every restore and program change must
// land on the message thread; run under ThreadSanitizer (tools/test-tsan.sh) this
// also shows that nothing races.

#include "PlatformFixture.h"

#include "core/factory/FactoryPresets.h"

#include <atomic>
#include <thread>

using namespace kalvex::test;

namespace
{
class HostThreads : public PlatformFixture
{
protected:
    juce::MemoryBlock save()
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    void waitOnMessageThreadFor (const std::function<bool()>& done)
    {
        for (int i = 0; i < 400 && ! done(); ++i)
            pump (5);
    }
};
} // namespace

TEST_F (HostThreads, RestoresAndProgramChangesWhileTimerAutomationAndAudioRun)
{
    // Three states to restore: a factory preset, a hand-made one with a MIDI binding,
    // and "Init" in slot B.
    std::vector<juce::MemoryBlock> blobs;
    platform.loadFactory (21, false);
    blobs.push_back (save());
    turn ("a800", -2.5f);
    platform.midiLearn().startLearn ("a12k");
    juce::MidiBuffer learnMidi;
    learnMidi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 0);
    juce::AudioBuffer<float> learnBuffer (2, 64);
    processor.processBlock (learnBuffer, learnMidi);
    blobs.push_back (save());
    platform.loadInit();
    platform.selectSlot (1);
    blobs.push_back (save());

    std::atomic<bool> stop { false };
    std::atomic<bool> hostDone { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        for (int block = 0; ! stop; ++block)
        {
            buffer.clear();
            buffer.setSample (0, 0, 0.5f);
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, block % 128), 0);
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (1333));
        }
    });

    std::thread automation ([&]
    {
        auto* mix = processor.getParameterTree().getParameter ("mix");
        auto* drive = processor.getParameterTree().getParameter ("drive");

        for (int i = 0; ! stop; ++i)
        {
            if (i % 5 == 0)
                drive->beginChangeGesture();

            mix->setValueNotifyingHost ((float) (i % 100) / 100.0f);
            drive->setValueNotifyingHost ((float) (i % 24) / 24.0f);

            if (i % 5 == 0)
                drive->endChangeGesture();

            std::this_thread::sleep_for (std::chrono::microseconds (700));
        }
    });

    std::thread host ([&]
    {
        juce::MemoryBlock saved;

        for (int i = 0; i < 150; ++i)
        {
            const auto& blob = blobs[(size_t) i % blobs.size()];
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            processor.setCurrentProgram ((i * 7) % 60);
            processor.getStateInformation (saved);
            EXPECT_NE (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()), nullptr);
            (void) processor.getCurrentProgram();
            (void) processor.getProgramName (i % 60);
        }

        hostDone = true;
    });

    // The message thread: the platform's and the parameter tree's timers, queued
    // switches, and the editor's own actions in between.
    for (int i = 0; ! hostDone; ++i)
    {
        pump (3);

        switch (i % 6)
        {
            case 0: platform.step (1); break;
            case 1: platform.selectSlot (i % 12 < 6 ? 0 : 1); break;
            case 2: platform.undo(); break;
            case 3: turn ("a2k", (float) (i % 16) - 8.0f); break;
            case 4: platform.copySlotToOther(); break;
            default: platform.redo(); break;
        }
    }

    host.join();
    stop = true;
    audio.join();
    automation.join();
    pump (50);

    // Afterwards the platform is whole: a last program change from a host thread
    // lands as usual, and every stored parameter follows its row.
    std::thread ([this] { processor.setCurrentProgram (6); }).join();
    waitOnMessageThreadFor ([this] { return platform.presetName() == "De-Box Voice" && ! platform.isSwitchArmed(); });

    EXPECT_EQ (platform.presetName(), "De-Box Voice");
    EXPECT_EQ (processor.getCurrentProgram(), 6);
    EXPECT_EQ (plain ("a800"), -3.5f);
    EXPECT_EQ (plain ("sa800"), 2.0f);
    EXPECT_EQ (plain ("mix"), 100.0f);
    EXPECT_EQ (undoManager().getUndoDescription(), "Preset: De-Box Voice");

    platform.undo();
    waitOnMessageThreadFor ([this] { return ! platform.isSwitchArmed(); });
    EXPECT_NE (platform.presetName(), "De-Box Voice");
}

TEST_F (HostThreads, ARestoreWaitingForTheMessageThreadIsWhatGetStateAnswers)
{
    // The message thread is busy (not pumping): the host's restore cannot run yet.
    turn ("a800", 2.0f);
    const auto target = save();
    turn ("a800", -6.0f);

    std::thread host ([&] { processor.setStateInformation (target.getData(), (int) target.getSize()); });
    host.join(); // returns after its bounded wait

    EXPECT_FLOAT_EQ (plain ("a800"), -6.0f) << "not restored off the message thread";

    juce::MemoryBlock answered;
    std::thread ([&] { processor.getStateInformation (answered); }).join();
    EXPECT_EQ (answered, target) << "the host gets back the state it handed over";

    pump (50);
    EXPECT_FLOAT_EQ (plain ("a800"), 2.0f) << "restored once the message thread ran";

    turn ("a800", 1.0f);
    const auto live = save();
    EXPECT_TRUE (juce::String::fromUTF8 ((const char*) live.getData() + 8, (int) live.getSize() - 9)
                     .contains ("<PARAM id=\"a800\" value=\"1.0\"/>"))
        << "and getState writes the live state again";
}

TEST_F (HostThreads, AnOlderRestoreStillOnItsWayNeverOverwritesANewerOne)
{
    turn ("a800", 2.0f);
    const auto older = save();
    turn ("a800", 5.0f);
    const auto newer = save();

    std::thread ([&] { processor.setStateInformation (older.getData(), (int) older.getSize()); }).join();
    processor.setStateInformation (newer.getData(), (int) newer.getSize()); // on the message thread
    pump (50);

    EXPECT_FLOAT_EQ (plain ("a800"), 5.0f);
}
