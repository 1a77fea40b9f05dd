#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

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
} // namespace kalvex::test
