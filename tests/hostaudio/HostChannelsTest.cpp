// Hosts that hand over other channels than the agreed bus arrangement: a null
// channel pointer, or (as Ardour does on a mono track) the bus's default two
// channels after a mono arrangement. The channels that are there are processed,
// a missing one reads as silence; the block is never silenced as a whole.

#include "core/KalvexProcessor.h"
#include "support/HostedPlugin.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wunused-parameter")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kalvex::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr float amplitude = 0.1f;
constexpr int settle = 19200, window = 9600; // 0.4 s, then 0.2 s (160 periods of 800 Hz)

/** A hosted instance with "A 800" at +6 dB and the in-process curve at 800 Hz. */
struct Boosted
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    double expectedDb = 0.0;

    Boosted (juce::AudioChannelSet input, juce::AudioChannelSet output)
    {
        plugin = loadHosted (rate, blockSize, input, output);

        if (plugin == nullptr)
            return;

        setPlainValue (*parameterNamed (*plugin, "A 800"), 6.0f, -8.0f, 8.0f);

        KalvexProcessor reference;
        auto* a800 = reference.getParameterTree().getParameter ("a800");
        a800->setValueNotifyingHost (a800->convertTo0to1 (6.0f));
        reference.setRateAndBufferSizeDetails (rate, blockSize);
        reference.prepareToPlay (rate, blockSize);
        expectedDb = reference.getMagnitudeDb (0, 800.0);
    }
};

double levelDb (const std::vector<float>& samples)
{
    return 20.0 * std::log10 (sineAmplitude (samples.data() + settle, window, 800.0, rate) / amplitude);
}

std::vector<float> sine()
{
    std::vector<float> x ((size_t) (settle + window));

    for (size_t i = 0; i < x.size(); ++i)
        x[i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 800.0 * (double) i / rate);

    return x;
}

/** Talks to the hosted component's IAudioProcessor directly, to pass buffers that
    JUCE's own host never would. */
class DirectProcessor
{
public:
    explicit DirectProcessor (juce::AudioPluginInstance& plugin)
    {
        struct Visitor final : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;

        plugin.getExtensions (visitor);

        if (visitor.component != nullptr)
            visitor.component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
    }

    ~DirectProcessor()
    {
        if (processor != nullptr)
            processor->release();
    }

    bool isValid() const { return processor != nullptr; }

    /** Runs the whole signal through in host blocks; `inputs` and `outputs` are the
        channel pointers per sample position (nullptr for a channel left out). */
    void run (std::vector<std::vector<float>*> inputs, std::vector<std::vector<float>*> outputs)
    {
        const auto length = (int) sine().size();
        std::vector<float*> in (inputs.size()), out (outputs.size());

        for (int start = 0; start < length; start += blockSize)
        {
            for (size_t c = 0; c < inputs.size(); ++c)
                in[c] = inputs[c] != nullptr ? inputs[c]->data() + start : nullptr;

            for (size_t c = 0; c < outputs.size(); ++c)
                out[c] = outputs[c] != nullptr ? outputs[c]->data() + start : nullptr;

            Steinberg::Vst::AudioBusBuffers inBus {}, outBus {};
            inBus.numChannels = (Steinberg::int32) in.size();
            inBus.channelBuffers32 = in.data();
            outBus.numChannels = (Steinberg::int32) out.size();
            outBus.channelBuffers32 = out.data();

            Steinberg::Vst::ProcessData data {};
            data.processMode = Steinberg::Vst::kRealtime;
            data.symbolicSampleSize = Steinberg::Vst::kSample32;
            data.numSamples = juce::jmin (blockSize, length - start);
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inBus;
            data.outputs = &outBus;

            ASSERT_EQ (processor->process (data), Steinberg::kResultTrue);
        }
    }

private:
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
};
} // namespace

TEST (HostChannels, ANullChannelFromJucesHostLeavesTheOtherOneProcessed)
{
    Boosted boosted (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    ASSERT_NE (boosted.plugin, nullptr);

    auto left = sine();
    juce::MidiBuffer midi;

    for (int start = 0; start < (int) left.size(); start += blockSize)
    {
        float* channels[] { left.data() + start, nullptr };
        juce::AudioBuffer<float> block (channels, 2, juce::jmin (blockSize, (int) left.size() - start));
        boosted.plugin->processBlock (block, midi);
    }

    EXPECT_NEAR (levelDb (left), boosted.expectedDb, 0.05);
}

TEST (HostChannels, MonoArrangementWithTheBusesDefaultWidthLikeArdour)
{
    // Ardour agrees on a mono input but keeps passing two input channels (the
    // second a spare buffer or null), and two output channels even for mono out.
    struct Case
    {
        const char* what;
        juce::AudioChannelSet output;
        bool secondInputIsNull;
    };

    const Case cases[] {
        { "mono to stereo", juce::AudioChannelSet::stereo(), false },
        { "mono to stereo, second input null", juce::AudioChannelSet::stereo(), true },
        { "mono to mono", juce::AudioChannelSet::mono(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Boosted boosted (juce::AudioChannelSet::mono(), c.output);
        ASSERT_NE (boosted.plugin, nullptr);
        DirectProcessor direct (*boosted.plugin);
        ASSERT_TRUE (direct.isValid());

        auto input = sine();
        std::vector<float> spare (input.size(), 0.0f);
        std::vector<float> left (input.size(), 0.0f), right (input.size(), 0.5f);
        direct.run ({ &input, c.secondInputIsNull ? nullptr : &spare }, { &left, &right });

        EXPECT_NEAR (levelDb (left), boosted.expectedDb, 0.05);

        if (c.output == juce::AudioChannelSet::stereo())
            EXPECT_EQ (left, right) << "the second output is a copy";
        else
            EXPECT_EQ (juce::FloatVectorOperations::findMinAndMax (right.data(), (int) right.size()),
                       juce::Range<float> (0.0f, 0.0f)) << "an output beyond the arrangement is cleared";
    }
}

TEST (HostChannels, StereoArrangementWithOneInputChannelLeftOut)
{
    Boosted boosted (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    ASSERT_NE (boosted.plugin, nullptr);
    DirectProcessor direct (*boosted.plugin);
    ASSERT_TRUE (direct.isValid());

    auto input = sine();
    std::vector<float> left (input.size(), 0.0f), right (input.size(), 0.5f);
    direct.run ({ &input }, { &left, &right });

    EXPECT_NEAR (levelDb (left), boosted.expectedDb, 0.05);
    EXPECT_LT (juce::FloatVectorOperations::findMinAndMax (right.data() + settle, window).getLength(), 1.0e-6f)
        << "the missing input reads as silence";
}
