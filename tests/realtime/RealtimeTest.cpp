// Real-time safety of the audio path, tested rather than intended: this executable
// replaces the global operator new and delete (and wraps pthread_mutex_lock) to count
// heap traffic and locks on the audio thread while processBlock runs with moving
// knobs, mode, factor and bypass changes, samples that are no numbers, an armed
// declick gate and a completed MIDI learn; and loud input followed by long silence
// leaves no subnormal filter state behind.

#include "core/KalvexProcessor.h"
#include "core/dsp/BlockEngine.h"
#include "core/factory/FactoryPresets.h"
#include "core/params/ParameterIds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
// Constant start values make these usable by operator new even while other globals are still being
// built. The flag is per thread, so heap traffic on threads that have not raised it stays out of
// the totals.
std::atomic<long> heapCalls { 0 };
std::atomic<long> lockCalls { 0 };
thread_local bool counting = false;

void* allocate (std::size_t size)
{
    if (counting)
        heapCalls.fetch_add (1);

    // malloc may answer a request for 0 bytes with null, which would look like a failure here, so
    // at least 1 byte is asked for.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        heapCalls.fetch_add (1);

    const auto a = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 20
    // bytes at 16 become (20 + 15) / 16 * 16 = 32.
    if (auto* p = std::aligned_alloc (a, (size + a - 1) / a * a))
        return p;

    throw std::bad_alloc();
}

// Serves each form of delete below, since free takes blocks from malloc and aligned_alloc alike.
// Deleting null is legal and moves no memory, so it is not counted.
void release (void* p) noexcept
{
    if (counting && p != nullptr)
        heapCalls.fetch_add (1);

    std::free (p);
}
} // namespace

// These must stand outside the namespace to replace the global operators. New and delete have to
// be replaced together, as memory from malloc must go back through free.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow form must report failure as null, so the bad_alloc from allocate stops here.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

// Every mutex (JUCE's CriticalSection, std::mutex) ends up here.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // RTLD_NEXT finds the definition after this one, the system's own; a plain call by name would
    // come straight back here without end. The lookup is done once, at the first lock.
    static const auto next = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (counting)
        lockCalls.fetch_add (1);

    return next (mutex);
}

namespace
{
using namespace kalvex;

struct Rig
{
    KalvexProcessor processor;
    juce::MidiBuffer midi;

    void set (const juce::String& id, float plain)
    {
        // The host call takes 0 to 1, so the plain value is converted, which also snaps it into
        // the parameter's range. On an unknown id the ASSERT leaves this method, not the calling
        // test.
        auto* p = processor.getParameterTree().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    void prepare (double rate, int blockSize)
    {
        // prepareToPlay does not itself store the rate and block size in JUCE's base class, so
        // they are set first, as a host wrapper does.
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    /** processBlock with heap calls and mutex locks counted; returns how many happened. */
    long process (juce::AudioBuffer<float>& view)
    {
        const auto before = heapCalls.load() + lockCalls.load();
        // The flag is up for processBlock alone, so parameter changes, noise and test messages may
        // allocate around it. The calling thread plays the audio thread.
        counting = true;
        processor.processBlock (view, midi);
        counting = false;
        return heapCalls.load() + lockCalls.load() - before;
    }
};

void fillNoise (juce::AudioBuffer<float>& b, juce::Random& random, float amplitude)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}
} // namespace

TEST (Realtime, CountingWorks)
{
    const auto heapBefore = heapCalls.load();
    const auto locksBefore = lockCalls.load();
    juce::CriticalSection section;

    counting = true;
    // Without this control, a count of zero in the other tests could just mean that the hooks are
    // not in use. One new and one delete make 2 heap calls; unlocking is not counted, so the
    // scoped lock makes 1.
    auto* p = new int (3);
    delete p;
    {
        const juce::ScopedLock lock (section);
    }
    counting = false;

    EXPECT_EQ (heapCalls.load() - heapBefore, 2);
    EXPECT_EQ (lockCalls.load() - locksBefore, 1);
}

TEST (Realtime, ProcessBlockNeitherAllocatesNorLocksWhileEverythingMoves)
{
    for (const auto& layout : { std::pair { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() },
                                std::pair { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() },
                                std::pair { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono() } })
    {
        Rig rig;
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (layout.first);
        l.outputBuses.add (layout.second);
        ASSERT_TRUE (rig.processor.setBusesLayout (l));
        // Blocks below reach 4096 samples, four times the size announced here, so the processor
        // has to take larger blocks without allocating for them while it runs.
        rig.prepare (48000.0, 1024);

        const auto channels = layout.second.size();
        juce::AudioBuffer<float> storage (channels, 4096);
        juce::Random random (42);
        long calls = 0;
        int blocks = 0;

        const juce::String oneOf[] { ids::preamp, ids::stereo, ids::os, ids::hpf, ids::lpf };

        for (; blocks < 1500; ++blocks)
        {
            // Knobs move every block; switches and choices change now and then.
            for (int set = 0; set < 2; ++set)
                for (int b = 0; b < 7; ++b)
                    if (random.nextInt (3) == 0)
                        rig.set (ids::gains (set)[(size_t) b], random.nextFloat() * 16.0f - 8.0f);

            rig.set (ids::focus, random.nextFloat() * 100.0f);
            rig.set (ids::drive, random.nextFloat() * 24.0f - 12.0f);
            rig.set (ids::mix, random.nextFloat() * 100.0f);

            // The draw gives 0 to 4 whichever parameter is picked; a value beyond its last choice
            // ends up at that choice through the snapping in set.
            if (random.nextInt (8) == 0)
                rig.set (oneOf[random.nextInt (5)], (float) random.nextInt (5));
            if (random.nextInt (10) == 0)
                rig.set (ids::shapes (random.nextInt (2))[(size_t) random.nextInt (7)], (float) random.nextInt (3));
            if (random.nextInt (10) == 0)
                rig.set (ids::tolerance, random.nextFloat() * 100.0f);
            if (random.nextInt (20) == 0)
                rig.set (ids::bypass, (float) random.nextInt (2));
            if (random.nextInt (20) == 0)
                rig.set (ids::delta, (float) random.nextInt (2));
            if (random.nextInt (20) == 0)
                rig.set (ids::autoGain, (float) random.nextInt (2));
            if (random.nextInt (20) == 0)
                rig.set (ids::eqIn, (float) random.nextInt (2));
            if (random.nextInt (20) == 0)
                rig.set (ids::step, (float) random.nextInt (2));
            if (random.nextInt (20) == 0)
                rig.set (ids::range, (float) random.nextInt (2));
            if (random.nextInt (10) == 0)
                rig.set (ids::inTrim, random.nextFloat() * 48.0f - 24.0f);

            const int sizes[] { 1, 17, 63, 64, 65, 256, 1000, 4096 };
            const auto n = sizes[random.nextInt (8)];
            juce::AudioBuffer<float> view (storage.getArrayOfWritePointers(), channels, 0, n);
            fillNoise (view, random, 0.5f);

            // Now and then a sample that is no number: the engine clears it out of its states.
            if (random.nextInt (25) == 0)
                view.setSample (0, random.nextInt (n), random.nextBool() ? std::numeric_limits<float>::quiet_NaN()
                                                                          : std::numeric_limits<float>::infinity());

            calls += rig.process (view);
        }

        EXPECT_EQ (calls, 0) << layout.first.getDescription() << " -> " << layout.second.getDescription();
        EXPECT_EQ (blocks, 1500);
    }
}

TEST (Realtime, FactorChangesNeitherAllocateNorLock)
{
    Rig rig;
    rig.set (ids::preamp, 2);
    rig.prepare (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (3);

    // The order goes up and down, also straight between 0 and 2. After one block the factor must
    // be 1 << os, so 2 gives 4: this proves that the change was made inside the counted block,
    // without which zero calls would say nothing.
    for (int os : { 0, 2, 1, 2, 0, 1 })
    {
        rig.set (ids::os, (float) os);
        fillNoise (buffer, random, 0.5f);
        EXPECT_EQ (rig.process (buffer), 0) << os;
        EXPECT_EQ (rig.processor.dspEngine().getOversamplingFactor(), 1 << os);
    }
}

TEST (Realtime, LongSilenceAfterLoudInputLeavesNoSubnormalState)
{
    // Without flush-to-zero the decaying filter states would end up as subnormal
    // numbers (slow on every CPU) and stay there; with it they reach exactly zero.
    Rig rig;
    rig.set (ids::os, 0);
    rig.set (ids::preamp, 0);
    rig.set (ids::hpf, 1);
    rig.set (ids::lpf, 4);
    for (int b = 0; b < 7; ++b)
        rig.set (ids::gains (0)[(size_t) b], b % 2 == 0 ? 8.0f : -8.0f);
    rig.prepare (48000.0, 4800);

    juce::AudioBuffer<float> buffer (2, 4800);
    juce::Random random (9);

    for (int i = 0; i < 20; ++i)  // 2 s of loud noise
    {
        fillNoise (buffer, random, 1.0f);
        rig.process (buffer);
    }

    for (int i = 0; i < 200; ++i)  // 20 s of silence
    {
        // Cleared in each round because processBlock writes its output into the same buffer;
        // otherwise that output would be the next input.
        buffer.clear();
        rig.process (buffer);
    }

    int subnormal = 0, nonZero = 0;
    rig.processor.dspEngine().channelCore().forEachFilterState ([&] (double s)
    {
        subnormal += std::fpclassify (s) == FP_SUBNORMAL ? 1 : 0;
        // This is the stricter demand: it also catches normal numbers still decaying, and NaN, as
        // NaN != 0.0 is true. The separate subnormal count tells which kind was left.
        nonZero += s != 0.0 ? 1 : 0;
    });

    EXPECT_EQ (subnormal, 0);
    EXPECT_EQ (nonZero, 0);
}

TEST (Realtime, ArmedGateAndACompletedLearnNeitherAllocateNorLock)
{
    Rig rig;
    rig.prepare (48000.0, 256);
    auto& platform = rig.processor.getPlatform();
    auto& learn = platform.midiLearn();
    // Does the timer's work by hand, so the test decides when it happens between blocks. The flag
    // is down then, so what the switch allocates is not counted.
    const auto tick = [&] { static_cast<juce::Timer&> (platform).timerCallback(); };

    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random random (11);
    long calls = 0;

    for (int i = 0; i < 4; ++i)
    {
        fillNoise (buffer, random, 0.5f);
        calls += rig.process (buffer);
    }

    // A program change while audio runs: the switch waits behind the armed gate.
    rig.processor.setCurrentProgram (5);
    ASSERT_TRUE (platform.isSwitchArmed());
    // Taken once armed, so the later question about silence is about this very arming.
    const auto generation = platform.gate.armGeneration();

    // A learn waits for a controller; the next block brings one.
    learn.startLearn (ids::mix);
    rig.midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 64), 10);

    // Eight blocks of 256 are 2048 samples, about 43 ms at 48 kHz: the fade-out and the binding
    // must both be done by then, before the first tick.
    for (int i = 0; i < 8; ++i)
    {
        fillNoise (buffer, random, 0.5f);
        calls += rig.process (buffer);
    }

    EXPECT_TRUE (platform.gate.hasBeenSilentFor (generation)) << "faded out";
    EXPECT_FALSE (learn.isLearning()) << "the controller was bound on the audio thread";

    // The message thread runs the switch and sets the learned value; the gate fades
    // back in while blocks keep coming.
    tick();
    EXPECT_FALSE (platform.isSwitchArmed());
    EXPECT_EQ (platform.presetName(), kalvex::factoryPresets()[5].name);
    EXPECT_EQ (learn.ccFor (ids::mix), 74);

    // A value other than the 64 used for learning, so the two can be told apart: 100 / 127 is
    // about 0.79, 64 / 127 about 0.50.
    rig.midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 100), 0);

    for (int i = 0; i < 20; ++i)
    {
        fillNoise (buffer, random, 0.5f);
        calls += rig.process (buffer);
    }

    tick();
    EXPECT_NEAR (rig.processor.getParameterTree().getParameter (ids::mix)->getValue(), 100.0f / 127.0f, 0.01f);
    EXPECT_FLOAT_EQ (platform.gate.gain(), 1.0f) << "open again";
    EXPECT_EQ (calls, 0);
}
