// Which threads the plug-in calls its host on, and what it calls from inside the
// host's own program change. A direct VST3 host picks programs through the
// program-change parameter on its GUI thread while its audio thread renders, with
// the plug-in's editor open (the host's run loop) or never opened (the plug-in's
// JUCE runs its messages on a thread of its own), the plug-in active or bypassed.
//
// The host's handler records every call with its thread and whether the host's
// setParamNormalized of the program parameter was under way. A host takes edits
// there (they are how it learns the program's values within its call); it cannot
// take a restart (Ardour holds its plug-in's lock across its program change and
// its restartComponent waits for that lock), and nothing may come from a thread it
// does not know. The program must land, the host must hold its values, and a
// restore must cancel a program still waiting while a program after it lands.

#include "DirectVst3Host.h"

#include "core/factory/FactoryPresets.h"
#include "core/settings/Settings.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wunused-parameter")
#include <public.sdk/source/common/memorystream.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <mutex>
#include <thread>

using namespace kalvex::test;
using namespace Steinberg;

namespace
{
/** The host's component handler: every call, with where it came from. */
class ThreadRecordingHandler final : public Vst::IComponentHandler,
                                     public Vst::IComponentHandler2,
                                     public Vst::IUnitHandler
{
public:
    struct Call
    {
        juce::String what;
        bool onHostThread = false;
        bool insideProgramChange = false;
    };

    /** The host's GUI thread, and whether its program change is under way there. */
    const std::thread::id hostThread = std::this_thread::get_id();
    std::atomic<bool> inProgramChange { false };

    std::vector<Call> snapshot() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return calls;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        calls.clear();
    }

    /** The value of the last edit of the parameter, or -1. */
    double lastEdit (Vst::ParamID id) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return lastEdits.count (id) != 0 ? lastEdits.at (id) : -1.0;
    }

    tresult PLUGIN_API beginEdit (Vst::ParamID id) override { return record ("beginEdit " + juce::String (id)); }
    tresult PLUGIN_API endEdit (Vst::ParamID id) override { return record ("endEdit " + juce::String (id)); }

    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            lastEdits[id] = value;
        }

        return record ("performEdit " + juce::String (id));
    }

    tresult PLUGIN_API restartComponent (int32 flags) override { return record ("restartComponent " + juce::String (flags)); }
    tresult PLUGIN_API setDirty (TBool) override { return record ("setDirty"); }
    tresult PLUGIN_API requestOpenEditor (FIDString) override { return record ("requestOpenEditor"); }
    tresult PLUGIN_API startGroupEdit() override { return record ("startGroupEdit"); }
    tresult PLUGIN_API finishGroupEdit() override { return record ("finishGroupEdit"); }
    tresult PLUGIN_API notifyUnitSelection (Vst::UnitID) override { return record ("notifyUnitSelection"); }

    tresult PLUGIN_API notifyProgramListChange (Vst::ProgramListID, int32) override
    {
        return record ("notifyProgramListChange");
    }

    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (wanted, Vst::IUnitHandler::iid))
            *obj = static_cast<Vst::IUnitHandler*> (this);
        else if (FUnknownPrivate::iidEqual (wanted, Vst::IComponentHandler2::iid))
            *obj = static_cast<Vst::IComponentHandler2*> (this);
        else if (FUnknownPrivate::iidEqual (wanted, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (wanted, FUnknown::iid))
            *obj = static_cast<Vst::IComponentHandler*> (this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }

        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }

private:
    tresult record (const juce::String& what)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        calls.push_back ({ what, std::this_thread::get_id() == hostThread, inProgramChange.load() });
        return kResultOk;
    }

    mutable std::mutex mutex;
    std::vector<Call> calls;
    std::map<Vst::ParamID, double> lastEdits;
};

/** The host's audio thread: stereo blocks of a 440 Hz sine, 256 samples at 48 kHz,
    in real time, with no parameter changes of its own. */
class AudioThread
{
public:
    explicit AudioThread (Vst::IComponent& component) : comp (component)
    {
        comp.queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));

        if (processor == nullptr)
            return;

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
        processor->setupProcessing (setup);
        comp.setActive (true);
        processor->setProcessing (true);

        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        if (processor == nullptr)
            return;

        stop = true;
        thread.join();
        processor->setProcessing (false);
        comp.setActive (false);
        processor->release();
    }

    bool isRunning() const noexcept { return processor != nullptr; }

    /** Blocks rendered so far. */
    std::atomic<int> blocks { 0 };

private:
    void run()
    {
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        float* in[] = { left.data(), right.data() };
        std::vector<float> outLeft ((size_t) blockSize), outRight ((size_t) blockSize);
        float* out[] = { outLeft.data(), outRight.data() };
        int64 sample = 0;

        while (! stop)
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
                left[(size_t) i] = right[(size_t) i] = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) sample / 48000.0);

            Vst::AudioBusBuffers inputs, outputs;
            inputs.numChannels = outputs.numChannels = 2;
            inputs.channelBuffers32 = in;
            outputs.channelBuffers32 = out;

            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = blockSize;
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inputs;
            data.outputs = &outputs;

            processor->process (data);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (5333)); // one block's time
        }
    }

    static constexpr int blockSize = 256;
    Vst::IComponent& comp;
    Vst::IAudioProcessor* processor = nullptr;
    std::atomic<bool> stop { false };
    std::thread thread;
};

struct Case
{
    bool editorOpen;
    bool bypassed;
};

std::string caseName (const testing::TestParamInfo<Case>& info)
{
    return std::string (info.param.editorOpen ? "EditorOpen" : "EditorNeverOpened")
         + (info.param.bypassed ? "Bypassed" : "Active");
}

/** The parameter of that flag, or -1. */
int parameterWithFlag (Vst::IEditController& controller, int32 flag)
{
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller.getParameterInfo (i, info) == kResultOk && (info.flags & flag) != 0)
            return (int) info.id;
    }

    return -1;
}

/** The first parameter's identifier ("A 50": linear over -8..8 dB). */
Vst::ParamID firstParameter (Vst::IEditController& controller)
{
    Vst::ParameterInfo info {};
    controller.getParameterInfo (0, info);
    return info.id;
}

juce::String presetNameIn (const juce::MemoryBlock& state)
{
    const std::string bytes (static_cast<const char*> (state.getData()), state.getSize());
    const auto start = bytes.find ("<?xml");
    const auto text = juce::String::fromUTF8 (bytes.c_str() + (start == std::string::npos ? bytes.size() : start));
    return text.fromFirstOccurrenceOf ("presetName=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
}

float a50Of (const kalvex::FactoryPreset& row)
{
    for (const auto& [id, value] : row.values)
        if (id == "a50")
            return value;

    return 0.0f;
}
} // namespace

class HostCallThreads : public testing::TestWithParam<Case>
{
};

TEST_P (HostCallThreads, ProgramsLandAndTheHostHearsOfThemOnlyOnItsThreadNeverRestartedInsideItsCall)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    const auto [editorOpen, bypassed] = GetParam();

    velk::settings::file()->setValue (velk::settings::keys::quickStartSeen, true);
    velk::settings::file()->saveIfNeeded();

    // The module stays loaded until the process ends: this thread has used the
    // plug-in's thread-local storage (JUCE's wrapper keeps flags there), which
    // LeakSanitizer cannot read at exit once the library is unloaded. The host's
    // side outlives the instance, which is told to leave it.
    static auto& module = *new Vst3Module();
    ASSERT_NE (module.factory(), nullptr);
    SharedRunLoop loop;
    ThreadRecordingHandler handler;
    std::unique_ptr<HostFrame> frame;
    DirectInstance instance (module);
    ASSERT_TRUE (instance.isValid());
    auto& controller = *instance.getController();
    controller.setComponentHandler (&handler);
    const auto program = parameterWithFlag (controller, Vst::ParameterInfo::kIsProgramChange);
    const auto bypass = parameterWithFlag (controller, Vst::ParameterInfo::kIsBypass);
    ASSERT_GE (program, 0);
    ASSERT_GE (bypass, 0);
    const auto a50 = firstParameter (controller);

    if (editorOpen)
    {
        frame = std::make_unique<HostFrame> (loop);
        ASSERT_TRUE (instance.openView (*frame));
    }

    AudioThread audio (*instance.getComponent());
    ASSERT_TRUE (audio.isRunning());

    // The host's GUI thread: its run loop (an empty one while no editor is open).
    const auto idle = [&] (int ms)
    {
        if (editorOpen)
            loop.run (ms);
        else
            std::this_thread::sleep_for (std::chrono::milliseconds (ms));
    };

    if (bypassed)
        controller.setParamNormalized ((Vst::ParamID) bypass, 1.0);

    idle (500);
    ASSERT_GT (audio.blocks.load(), 10);

    const auto& list = kalvex::factoryPresets();
    const auto pick = [&] (int index)
    {
        handler.inProgramChange = true;
        controller.setParamNormalized ((Vst::ParamID) program, index / (double) (list.size() - 1));
        handler.inProgramChange = false;
    };

    // The host holds the program's values: the controller's, and what it was told.
    const auto hostHolds = [&] (int index)
    {
        const auto expected = (a50Of (list[(size_t) index]) + 8.0) / 16.0;
        return std::abs (controller.getParamNormalized (a50) - expected) < 1.0e-4
            && std::abs (handler.lastEdit (a50) - expected) < 1.0e-4;
    };

    const auto landed = [&] (int index)
    {
        for (int waited = 0; waited < 3000; waited += 20)
        {
            if (presetNameIn (instance.componentState()) == list[(size_t) index].name)
                return true;

            idle (20);
        }

        return false;
    };

    // Programs whose A 50 differ from one to the next.
    for (const auto index : { 12, 46, 54, 13 })
    {
        SCOPED_TRACE (list[(size_t) index].name);
        pick (index);
        EXPECT_TRUE (landed (index));
        idle (100);
        EXPECT_TRUE (hostHolds (index)) << "A 50 held " << controller.getParamNormalized (a50)
                                        << ", last told " << handler.lastEdit (a50);
    }

    // A restore cancels a program still waiting; a program after it lands.
    const auto before = instance.componentState();
    pick (5);
    {
        auto* stream = new MemoryStream (const_cast<void*> (before.getData()), (TSize) before.getSize());
        instance.getComponent()->setState (stream);
        stream->seek (0, IBStream::kIBSeekSet, nullptr);
        controller.setComponentState (stream);
        stream->release();
    }
    idle (500);
    EXPECT_EQ (presetNameIn (instance.componentState()), presetNameIn (before)) << "the restore wins";

    pick (28);
    EXPECT_TRUE (landed (28)) << "a program after the restore is not lost";
    idle (100);

    const auto calls = handler.snapshot();
    int editsInside = 0;

    for (const auto& call : calls)
    {
        EXPECT_TRUE (call.onHostThread) << call.what << ": from a thread the host does not know";

        if (call.insideProgramChange)
        {
            const auto isEdit = call.what.startsWith ("beginEdit") || call.what.startsWith ("performEdit")
                             || call.what.startsWith ("endEdit");
            EXPECT_TRUE (isEdit) << call.what << ": inside the host's own program change";
            editsInside += isEdit ? 1 : 0;
        }
    }

    // Where no audio is live, or the message thread is none of the host's, the
    // program lands and is reported inside the host's call.
    if (bypassed || ! editorOpen)
    {
        EXPECT_GT (editsInside, 0);
    }

    if (editorOpen)
        instance.closeView();
}

INSTANTIATE_TEST_SUITE_P (EditorAndBypass, HostCallThreads,
                          testing::Values (Case { false, false }, Case { false, true }, Case { true, false }, Case { true, true }),
                          caseName);
