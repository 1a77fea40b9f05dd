/*
 * Loads the built VST3 bundle through JUCE's hosting code and gives tests the means to run it and
 * inspect the result. loadHosted takes the cached scan result, creates an instance and prepares
 * it; the block helpers then pass audio through it and the signal helpers measure what came out.
 * The state helpers unwrap or build two nested layers: the host's XML holds the plug-in's own blob
 * as base64 text under IComponent. A failed load is recorded as a test failure and returns null,
 * so callers must check the instance.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kalvex::test
{
juce::File vst3Bundle()
{
    // The wrapper's binary sits in <bundle>/Contents/x86_64-linux.
    return juce::File (KALVEX_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
}

const juce::PluginDescription& hostedDescription()
{
    // The static runs the scan on the first call only. A failed scan is kept too: later calls
    // return the same empty description without reporting again here.
    static const juce::PluginDescription description = []
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, vst3Bundle().getFullPathName());

        if (found.isEmpty())
        {
            ADD_FAILURE() << "no plug-in found in " << vst3Bundle().getFullPathName();
            return juce::PluginDescription();
        }

        return *found.getFirst();
    }();

    return description;
}

std::unique_ptr<juce::AudioPluginInstance> loadHosted (double sampleRate, int blockSize, juce::AudioChannelSet input,
                                                       juce::AudioChannelSet output)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (hostedDescription(), sampleRate, blockSize, error);

    if (instance == nullptr)
    {
        ADD_FAILURE() << "could not load the plug-in: " << error;
        return nullptr;
    }

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);

    // The layout is settled before prepareToPlay, so the plug-in prepares for the channels it will
    // really get.
    if (! instance->setBusesLayout (layout))
    {
        ADD_FAILURE() << "layout refused: " << input.getDescription() << " -> " << output.getDescription();
        return nullptr;
    }

    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (1024) == name)
            return p;

    return nullptr;
}

void setPlainValue (juce::AudioProcessorParameter& parameter, float plainValue, float minimum, float maximum)
{
    // The mapping is linear, so it fits only parameters without a skewed range, and maximum must
    // differ from minimum. For 6 in the range -24 to 24 it sends 30 / 48 = 0.625.
    parameter.setValueNotifyingHost ((plainValue - minimum) / (maximum - minimum));
}

void processInBlocks (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer, int blockSize,
                      juce::MidiBuffer* midiForFirstBlock)
{
    juce::MidiBuffer midi;
    const auto channels = buffer.getNumChannels();

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 give 512, then 488.
        const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, start, n);

        // processBlock may leave events of its own in midi, and clearing keeps them out of the
        // next block.
        midi.clear();
        if (start == 0 && midiForFirstBlock != nullptr)
            midi = *midiForFirstBlock;

        plugin.processBlock (view, midi);
    }
}

void fillSine (juce::AudioBuffer<float>& buffer, double hz, double sampleRate, float amplitude, int start, int count)
{
    // A negative count means up to the end. Otherwise the range is cut at the buffer's end: start
    // 100 and count 50 in 120 samples stop at 120.
    const auto end = count < 0 ? buffer.getNumSamples() : juce::jmin (buffer.getNumSamples(), start + count);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = start; i < end; ++i)
            buffer.setSample (ch, i, (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate)));
}

// Solves for a, b and c and returns the length of (a, b), which does not depend on the phase: a =
// 3 and b = 4 give 5. hz must lie strictly between 0 and half the sample rate, because at both
// ends the sine terms vanish and the elimination would divide by almost nothing.
double sineAmplitude (const float* samples, int numSamples, double hz, double sampleRate)
{
    // Normal equations of x ~ a sin + b cos + c.
    double m[3][4] {};

    for (int i = 0; i < numSamples; ++i)
    {
        const auto ph = juce::MathConstants<double>::twoPi * hz * i / sampleRate;
        const double basis[3] { std::sin (ph), std::cos (ph), 1.0 };

        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                m[r][c] += basis[r] * basis[c];
            m[r][3] += basis[r] * samples[i];
        }
    }

    // Clears the entries below the diagonal column by column; the fourth column, the right-hand
    // side, takes part in each row step.
    for (int c = 0; c < 3; ++c)
        for (int r = c + 1; r < 3; ++r)
        {
            const auto f = m[r][c] / m[c][c];
            for (int k = c; k < 4; ++k)
                m[r][k] -= f * m[c][k];
        }

    double x[3] {};
    // Runs from the last row up, because each row needs the unknowns after it.
    for (int r = 2; r >= 0; --r)
    {
        auto s = m[r][3];
        for (int k = r + 1; k < 3; ++k)
            s -= m[r][k] * x[k];
        x[r] = s / m[r][r];
    }

    return std::sqrt (x[0] * x[0] + x[1] * x[1]);
}

double meanOf (const float* samples, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += samples[i];
    return numSamples > 0 ? sum / numSamples : 0.0;
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        // The condition is asked once more past the deadline, since the last pump may have met it.
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return condition();

        pumpMessages (5);
    }

    return true;
}

juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock blob;

    // Data that is not such a state, or has no IComponent child, leaves the blob empty.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            blob.fromBase64Encoding (component->getAllSubText());

    return blob;
}

juce::MemoryBlock blobAround (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // The length takes four little-endian bytes, so the text "abc" makes a blob of 4 + 4 + 3 + 1 =
    // 12 bytes.
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string ownBlobText (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto blob = componentState (hostState);
    // Skips the mark and the length (8 bytes) and leaves off the closing zero: a 12-byte blob
    // gives 3 characters.
    return std::string (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);
}

juce::MemoryBlock hostStateFor (const juce::MemoryBlock& componentBlob)
{
    juce::XmlElement state ("VST3PluginState");
    // The child's name must match the one componentState looks for. The text is JUCE's own base64
    // form, which is not interchangeable with the standard one.
    state.createNewChildElement ("IComponent")->addTextElement (componentBlob.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}

std::unique_ptr<juce::XmlElement> pluginStateXml (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto blob = componentState (hostState);
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

juce::AudioBuffer<float> renderInRealTime (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input,
                                           int blockSize, double sampleRate,
                                           const std::function<void (int, juce::MidiBuffer&)>& beforeBlock)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    const auto start = std::chrono::steady_clock::now();
    const auto channels = output.getNumChannels();

    for (int block = 0, first = 0; first < output.getNumSamples(); ++block, first += blockSize)
    {
        // Each wake-up time counts from the common start, so one late block does not delay the
        // schedule of those after it. At 48000 Hz, block index 3 of 512 samples is due at 1536 /
        // 48000 s = 32 ms.
        std::this_thread::sleep_until (start + std::chrono::duration<double> (first / sampleRate));

        midi.clear();
        if (beforeBlock)
            beforeBlock (block, midi);

        const auto n = juce::jmin (blockSize, output.getNumSamples() - first);
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), channels, first, n);
        plugin.processBlock (view, midi);
    }

    return output;
}
} // namespace kalvex::test
