#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <string>

/** The built KALVEX EQ.vst3, loaded through JUCE's own VST3 hosting: the path a
    DAW takes, through the real VST3 interfaces.

    All functions run on the test's main thread, which is JUCE's message thread.
*/
namespace kalvex::test
{
/** The bundle the build produced. */
juce::File vst3Bundle();

/** The description scanned from the bundle (scanned once per process). */
const juce::PluginDescription& hostedDescription();

/** A new instance with the given bus layout, prepared to play. */
std::unique_ptr<juce::AudioPluginInstance> loadHosted (double sampleRate = 48000.0, int blockSize = 512,
                                                       juce::AudioChannelSet input = juce::AudioChannelSet::stereo(),
                                                       juce::AudioChannelSet output = juce::AudioChannelSet::stereo());

/** The hosted parameter whose display name is `name`, or nullptr. */
juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& plugin, const juce::String& name);

/** Sets a hosted parameter by its plain value through the host's normalised path. */
void setPlainValue (juce::AudioProcessorParameter& parameter, float plainValue, float minimum, float maximum);

/** Processes the buffer in blocks of at most blockSize samples. */
void processInBlocks (juce::AudioProcessor& plugin, juce::AudioBuffer<float>& buffer, int blockSize,
                      juce::MidiBuffer* midiForFirstBlock = nullptr);

/** Fills samples [start, start + count) of every channel with amplitude sin (2 pi hz n / rate),
    n counted from sample 0 of the buffer. */
void fillSine (juce::AudioBuffer<float>& buffer, double hz, double sampleRate, float amplitude, int start = 0,
               int count = -1);

/** The amplitude of the hz component of x[0..n), by a least-squares fit of a sine, a
    cosine and an offset (exact for a steady sine whatever the window length). */
double sineAmplitude (const float* samples, int numSamples, double hz, double sampleRate);

/** The mean of x[0..n) (the offset a signal carries). */
double meanOf (const float* samples, int numSamples);

/** Lets JUCE's message loop (and the plug-in's own message thread) run for a while. */
void pumpMessages (int milliseconds);

/** Pumps messages until the condition holds, for at most timeoutMs; returns the condition.
    The default limit is generous: tests run many at a time on a loaded machine, and a
    wait that is met returns at once. */
bool waitFor (const std::function<bool()>& condition, int timeoutMs = 20000);

/** The plug-in's own state blob inside the state the host saved (its component's
    part, with whatever the wrapper appends after it). */
juce::MemoryBlock componentState (const juce::MemoryBlock& hostState);

/** The host's state format around a state blob of the plug-in's own, as a host would
    hand it back after loading a session. */
juce::MemoryBlock hostStateFor (const juce::MemoryBlock& componentBlob);

/** A state blob of the plug-in's format ("VC2!", the text's length, the text, a
    zero byte) around any text: what a damaged or hostile blob looks like. */
juce::MemoryBlock blobAround (const std::string& text);

/** The plug-in's own blob of a hosted instance, as its XML text. */
std::string ownBlobText (juce::AudioPluginInstance& plugin);

/** The plug-in's own state as XML (root "KALVEX"), read through the host; null when none. */
std::unique_ptr<juce::XmlElement> pluginStateXml (juce::AudioPluginInstance& plugin);

/** Renders the input through the plug-in in blocks of blockSize, each block starting
    no earlier than its place in real time, as a host's audio thread does.
    beforeBlock (block index, MIDI for that block) runs before each block. */
juce::AudioBuffer<float> renderInRealTime (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input,
                                           int blockSize, double sampleRate,
                                           const std::function<void (int, juce::MidiBuffer&)>& beforeBlock = {});
} // namespace kalvex::test
