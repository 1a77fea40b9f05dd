// The processor's frame around the DSP: bypassed blocks, MIDI, programs and the
// two process-wide instance counts.

#include "core/KalvexProcessor.h"
#include "online/JobRunner.h"
#include "ui/look/ImageCache.h"

#include <gtest/gtest.h>

namespace
{
// Channel 0 rises from 0.001 in steps of 0.001 and each further channel holds the same ramp times
// -3, so a copied, swapped or untouched channel can be told apart.
juce::AudioBuffer<float> rampBuffer (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, (float) (i + 1) * 0.001f * (ch == 0 ? 1.0f : -3.0f));
    return buffer;
}

// Call it before prepareToPlay. The ASSERT leaves this helper but not the calling test, which
// would run on with the old layout after marking the failure.
void setLayout (KalvexProcessor& p, juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    ASSERT_TRUE (p.setBusesLayout (layout));
}

// Both events lie inside a 64-sample block, at samples 3 and 10, so the block they are passed with
// covers them.
juce::MidiBuffer someMidi()
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 3);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
    return midi;
}
} // namespace

// Channel 1 starts as the -3 ramp, not as silence or a copy, so the test fails if the bypass path
// leaves it unwritten.
TEST (ProcessorFrame, BypassedBlockCopiesMonoInputToBothOutputsAndEmptiesMidi)
{
    KalvexProcessor p;
    setLayout (p, juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo());
    p.prepareToPlay (48000.0, 64);

    auto buffer = rampBuffer (2, 64);
    auto midi = someMidi();
    p.processBlockBypassed (buffer, midi);

    EXPECT_TRUE (midi.isEmpty());
    for (int i = 0; i < 64; ++i)
    {
        // Exact comparison works because this is the expression rampBuffer used for channel 0,
        // where the last factor is 1.
        EXPECT_EQ (buffer.getSample (0, i), (float) (i + 1) * 0.001f);
        EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));
    }
}

TEST (ProcessorFrame, BypassedStereoBlockIsUntouched)
{
    KalvexProcessor p;
    p.prepareToPlay (48000.0, 64);

    auto buffer = rampBuffer (2, 64);
    // The bypass works in place, so the expected samples come from a second, identical ramp.
    const auto original = rampBuffer (2, 64);
    auto midi = someMidi();
    p.processBlockBypassed (buffer, midi);

    EXPECT_TRUE (midi.isEmpty());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));
}

TEST (ProcessorFrame, ProcessedBlockEmptiesMidiAndProducesNone)
{
    KalvexProcessor p;
    p.prepareToPlay (48000.0, 64);

    auto buffer = rampBuffer (2, 64);
    auto midi = someMidi();
    p.processBlock (buffer, midi);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_EQ (p.getLatencySamples(), 0);
}

// The listener sees what the host would: a gesture begin, a value change and a gesture end. With
// delta off the call must send none of them; with delta on, one of each.
TEST (ProcessorFrame, SwitchDeltaOffUsesOneGestureAndOnlyWhenOn)
{
    KalvexProcessor p;
    auto* delta = p.getParameterTree().getParameter ("delta");

    struct GestureCounter final : juce::AudioProcessorListener
    {
        int begins = 0, ends = 0, changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
    } counter;

    p.addListener (&counter);

    // Delta starts off, so this first call has nothing to do.
    p.switchDeltaOff();
    EXPECT_EQ (counter.begins + counter.ends + counter.changes, 0);

    delta->setValueNotifyingHost (1.0f);
    // Switching delta on above was itself reported as a change. Clearing the count leaves just
    // what switchDeltaOff sends; begins and ends are still 0 because no gesture was opened.
    counter.changes = 0;
    p.switchDeltaOff();
    EXPECT_EQ (delta->getValue(), 0.0f);
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_EQ (counter.changes, 1);

    // counter is declared after p and so destroyed before it; without this line p would keep a
    // pointer to a dead listener.
    p.removeListener (&counter);
}

TEST (ProcessorFrame, UndoGoesBackAHundredKnobTurns)
{
    KalvexProcessor p;
    auto& platform = p.getPlatform();
    auto* mix = p.getParameterTree().getParameter ("mix");

    // 130 turns of one knob from the editor, each its own gesture.
    for (int i = 1; i <= 130; ++i)
    {
        // The begin and end calls set the bounds of one undo step. Without them the 130 changes
        // could merge and the step count would mean nothing.
        mix->beginChangeGesture();
        mix->setValueNotifyingHost ((float) i / 200.0f);
        mix->endChangeGesture();
    }

    int steps = 0;
    // The limit of 200 keeps the loop from hanging the test if canUndo stays true.
    while (platform.canUndo() && steps < 200)
    {
        platform.undo();
        ++steps;
    }

    // One step per turn, the newest hundred of them: back to the value after turn 30.
    EXPECT_EQ (steps, 100);
    // 130 turns less 100 undone leaves turn 30, which set 30 / 200 = 0.15.
    EXPECT_NEAR (mix->getValue(), 30.0f / 200.0f, 1.0e-6f);
}

// The counts are process-wide, so they are compared with values taken before the first processor.
// Cache and job must outlive the first processor and end with the second.
TEST (ProcessorFrame, LastProcessorEmptiesTheImageCacheAndStopsTheJobs)
{
    const auto cacheUsersBefore = vindral::ui::liveImageCacheUsers();
    const auto jobUsersBefore = velk::online::liveJobRunnerUsers();
    auto first = std::make_unique<KalvexProcessor>();
    auto second = std::make_unique<KalvexProcessor>();
    EXPECT_EQ (vindral::ui::liveImageCacheUsers(), cacheUsersBefore + 2);
    EXPECT_EQ (velk::online::liveJobRunnerUsers(), jobUsersBefore + 2);

    // The loader makes a 2 by 2 image in memory, which gives the cache one entry without reading a
    // file.
    vindral::ui::imageCache().get ("probe_1x.png", [] (const juce::String&) { return juce::Image (juce::Image::ARGB, 2, 2, true); });

    std::atomic<bool> jobRunning { false }, jobEnded { false };
    // This job ends just when its thread is told to exit, so jobEnded can be set by nothing but
    // the shutdown of the job runner.
    ASSERT_TRUE (velk::online::runJob (velk::online::updateJobSlot, [&]
    {
        jobRunning = true;
        while (! juce::Thread::currentThreadShouldExit())
            juce::Thread::sleep (2);
        jobEnded = true;
    }));

    // Wait until the job is really running. If it were stopped before it began, jobEnded would
    // stay false and the check after the second reset would fail.
    while (! jobRunning)
        juce::Thread::sleep (1);

    // A busy slot refuses new work.
    EXPECT_FALSE (velk::online::runJob (velk::online::updateJobSlot, [] {}));

    first.reset();
    EXPECT_FALSE (jobEnded.load());
    EXPECT_EQ (vindral::ui::imageCache().size(), 1u);

    // The flag is read straight after the reset, with no waiting, so destroying the last processor
    // must itself wait for the job to finish.
    second.reset();
    EXPECT_TRUE (jobEnded.load());
    EXPECT_EQ (vindral::ui::imageCache().size(), 0u);

    // A later processor may start new work.
    KalvexProcessor third;
    std::atomic<bool> ran { false };
    EXPECT_TRUE (velk::online::runJob (velk::online::updateJobSlot, [&] { ran = true; }));
    // Gives the new job about a second, 500 waits of 2 ms, before the test counts as failed.
    for (int i = 0; i < 500 && ! ran; ++i)
        juce::Thread::sleep (2);
    EXPECT_TRUE (ran.load());
}
