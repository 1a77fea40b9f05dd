// The cost of one second of stereo 48 kHz audio through processBlock (blocks of 512),
// by oversampling factor and preamp character, with static knobs and with band knobs
// moving all the time (a band redesign in every 64-sample sub-block). Reported as a
// real-time factor (seconds of audio per CPU second) and ns per stereo sample frame.

#include "core/KalvexProcessor.h"
#include "core/dsp/PassiveBands.h"
#include "core/params/ParameterIds.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int secondOfAudio = 48000;

struct Rig
{
    std::unique_ptr<KalvexProcessor> processor = std::make_unique<KalvexProcessor>();
    juce::AudioBuffer<float> buffer { 2, secondOfAudio };
    juce::MidiBuffer midi;

    void set (const juce::String& id, float plain)
    {
        auto* p = processor->getParameterTree().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void prepare()
    {
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
    }

    void fillNoise (float amplitude)
    {
        juce::Random random (1);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < secondOfAudio; ++i)
                buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    }

    /** One second of audio; with moving knobs a band gain gets a new target every block. */
    void processSecond (bool moving, int& tick)
    {
        for (int pos = 0; pos < secondOfAudio; pos += blockSize)
        {
            if (moving)
            {
                ++tick;
                set (kalvex::ids::gainA[(size_t) (tick % 7)], (float) ((tick * 37) % 17) - 8.0f);
            }

            const auto n = juce::jmin (blockSize, secondOfAudio - pos);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, pos, n);
            processor->processBlock (view, midi);
        }
    }
};

void report (benchmark::State& state)
{
    state.counters["x_realtime"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * secondOfAudio,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Arguments: oversampling index (0 1x, 1 2x, 2 4x), preamp (0 Off, 1 Clean, 2 Iron), moving knobs (0, 1).
void BM_OneSecondStereo48k (benchmark::State& state)
{
    Rig rig;
    rig.set (kalvex::ids::os, (float) state.range (0));
    rig.set (kalvex::ids::preamp, (float) state.range (1));
    const auto moving = state.range (2) != 0;
    const float gains[] { 3, -2, 4, -5, 2, -3, 5 };
    for (size_t b = 0; b < 7; ++b)
        rig.set (kalvex::ids::gainA[b], gains[b]);
    rig.prepare();

    int tick = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.fillNoise (0.5f);
        state.ResumeTiming();
        rig.processSecond (moving, tick);
        benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
    }

    static const char* const preamps[] { "Off", "Clean", "Iron" };
    state.SetLabel (juce::String (1 << state.range (0)).toStdString() + "x " + preamps[state.range (1)]
                    + (moving ? " moving knobs" : " static"));
    report (state);
}

BENCHMARK (BM_OneSecondStereo48k)
    ->ArgsProduct ({ { 0, 1, 2 }, { 0, 1, 2 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);

// One band design (the 7 by 7 solve with two passes) at 192 kHz, as a moving knob costs it
// in every sub-block.
void BM_BandDesign (benchmark::State& state)
{
    kalvex::PassiveBands design;
    const auto record = kalvex::BandShape::fromFocus (0.5);
    double g = 0.0;

    for (auto _ : state)
    {
        g = g > 7.0 ? -8.0 : g + 0.01;
        design.design (192000.0, { 3, -2, 4, g, 2, -3, 5 }, record);
        benchmark::DoNotOptimize (design.filters().data());
    }
}

BENCHMARK (BM_BandDesign);

// Silence after loud input (2x, Clean): with flush-to-zero the cost stays that of any signal.
void BM_SilenceAfterLoudInput (benchmark::State& state)
{
    Rig rig;
    rig.set (kalvex::ids::os, 1);
    rig.set (kalvex::ids::preamp, 1);
    rig.set (kalvex::ids::hpf, 1);
    for (size_t b = 0; b < 7; ++b)
        rig.set (kalvex::ids::gainA[b], b % 2 == 0 ? 8.0f : -8.0f);
    rig.prepare();

    int tick = 0;
    rig.fillNoise (1.0f);
    rig.processSecond (false, tick);

    for (auto _ : state)
    {
        state.PauseTiming();
        rig.buffer.clear();
        state.ResumeTiming();
        rig.processSecond (false, tick);
    }

    state.SetLabel ("2x Clean, silence");
    report (state);
}

BENCHMARK (BM_SilenceAfterLoudInput)->Iterations (30)->Unit (benchmark::kMillisecond);
} // namespace
