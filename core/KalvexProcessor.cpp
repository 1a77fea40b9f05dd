/*
 * Routes the host's calls to the DSP engine and the state platform. A block passes through the
 * platform's MIDI handling, the channel matching, the engine and finally the platform's gate; a
 * bypassed block gets only the MIDI handling and the matching. prepareToPlay and processBlock
 * share the silenced flag, so a refused sample rate mutes the output without reaching the engine.
 * Program and state calls go straight to the platform.
 */
#include "KalvexProcessor.h"

#include "core/dsp/BlockEngine.h"
#include "core/params/ParameterGesture.h"
#include "core/params/ParameterIds.h"
#include "core/params/ParameterLayout.h"
#include "core/ProcessorLifetime.h"
#include "core/log/Log.h"

#include <cmath>

// Members are built in the header's order, so undoManager exists before tree takes its address,
// and tree exists before the engine and the platform are made from it.
KalvexProcessor::KalvexProcessor (const vindral::Clock& clock)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      tree (*this, &undoManager, "KALVEX", kalvex::createParameterLayout())
{
    engine = std::make_unique<kalvex::BlockEngine> (tree);

    kalvex::lifetime::serviceCountIn(); // the job runner's count

    platform = std::make_unique<vindral::Platform> (*this, tree, undoManager, clock);

    // Null if the parameter is missing or is no bool; getBypassParameter then hands that null to
    // its caller.
    bypassParameter = dynamic_cast<juce::AudioParameterBool*> (tree.getParameter (kalvex::ids::bypass));

    kalvex::lifetime::displayCountIn(); // the image cache's count

    // Comes last so that the hook sees a processor whose engine and platform exist.
    kalvex::lifetime::announceLoaded (*this); // the log's "Loaded: " line
}

KalvexProcessor::~KalvexProcessor()
{
    kalvex::lifetime::displayCountOut();
    // Reset by hand: members are destroyed only after this body, which would be too late for the
    // service count below.
    platform.reset();
    kalvex::lifetime::serviceCountOut();
}

//==============================================================================
const juce::String KalvexProcessor::getName() const { return "KALVEX EQ"; }

bool KalvexProcessor::isUsableSampleRate (double sampleRate) noexcept
{
    return std::isfinite (sampleRate) && sampleRate >= minimumSampleRate && sampleRate <= maximumSampleRate;
}

void KalvexProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // No filter can be designed for a rate that is no number, zero, negative or far
    // beyond any device: refuse it and stay silent until the host prepares again.
    if (! isUsableSampleRate (sampleRate))
    {
        // The engine keeps whatever its last prepare left, since processBlock returns before
        // rendering while this flag is set.
        silenced.store (true);
        velk::log::write ("Prepare refused: sample rate " + juce::String (sampleRate) + " Hz; output silent");
        return;
    }

    silenced.store (false);
    engine->prepare (sampleRate); // pieces of at most 64 samples, whatever the block size

    velk::log::write ("Prepared: " + juce::String (sampleRate) + " Hz, block " + juce::String (maximumExpectedSamplesPerBlock));
}

void KalvexProcessor::releaseResources() {}

void KalvexProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals; // flush-to-zero and denormals-are-zero for the call

    if (silenced.load (std::memory_order_relaxed))
    {
        // The early return skips the platform too, so MIDI arriving while silenced is dropped
        // unread.
        buffer.clear();
        midi.clear();
        return;
    }

    // Has to run before midi.clear() empties the events; the last argument is true on the bypassed
    // path.
    platform->processMidi (buffer, midi, false);
    renderBlock (buffer);

    // The smaller count keeps the gate off channels beyond the output bus and off pointers the
    // buffer doesn't have.
    const auto n = juce::jmin (mainOutputChannels(), buffer.getNumChannels());

    if (n > 0)
        platform->gate.process (buffer.getArrayOfWritePointers(), n, buffer.getNumSamples(), getSampleRate(), 20.0);

    midi.clear();
}

void KalvexProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    platform->processMidi (buffer, midi, true);
    midi.clear();
    // The input already lies in the buffer, so passing it through takes only filling or clearing
    // the output channels that have no input.
    matchOutputChannels (buffer);
}

void KalvexProcessor::renderBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    // Must come before the render: with mono in and stereo out, channel 1 holds no input until
    // channel 0 is copied into it.
    matchOutputChannels (buffer);
    engine->render (buffer, juce::jmin (buffer.getNumChannels(), mainOutputChannels(), 2));
}

std::array<float, 7> KalvexProcessor::bandGains (int bandSet) const noexcept { return engine->bandGains (bandSet); }

double KalvexProcessor::getTailLengthSeconds() const { return 0.0; }
bool KalvexProcessor::acceptsMidi() const { return true; }
bool KalvexProcessor::producesMidi() const { return false; }
juce::AudioProcessorParameter* KalvexProcessor::getBypassParameter() const { return bypassParameter; }

// createEditor is defined with the plug-in entry (plugin/PluginEntry.cpp), the one
// place that knows the editor.

bool KalvexProcessor::hasEditor() const { return true; }

//==============================================================================
int KalvexProcessor::getNumPrograms() { return platform->numPrograms(); }
// JUCE's VST3 wrapper passes a host's program choice on only when it differs from
// this, so while a user or file preset is loaded no program (-1) is reported, and
// choosing "Init" from the host's list loads it.
int KalvexProcessor::getCurrentProgram() { return platform->currentProgram(); }
void KalvexProcessor::setCurrentProgram (int index) { platform->setCurrentProgram (index); }
const juce::String KalvexProcessor::getProgramName (int index) { return platform->programName (index); }
void KalvexProcessor::changeProgramName (int, const juce::String&) {}

void KalvexProcessor::getStateInformation (juce::MemoryBlock& destData) { platform->getState (destData); }
void KalvexProcessor::setStateInformation (const void* data, int sizeInBytes) { platform->setState (data, sizeInBytes); }

//==============================================================================
bool KalvexProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    const auto in = layouts.getMainInputChannelSet();
    // Mono to mono, stereo to stereo and mono to stereo pass; stereo to mono is refused, and so is
    // a disabled input.
    return in == out || (in == juce::AudioChannelSet::mono() && out == juce::AudioChannelSet::stereo());
}

int KalvexProcessor::mainInputChannels() const noexcept
{
    if (auto* bus = getBus (true, 0))
        return bus->getNumberOfChannels();
    return 0;
}

int KalvexProcessor::mainOutputChannels() const noexcept
{
    if (auto* bus = getBus (false, 0))
        return bus->getNumberOfChannels();
    return 0;
}

void KalvexProcessor::matchOutputChannels (juce::AudioBuffer<float>& buffer) const noexcept
{
    const auto ins = mainInputChannels();
    const auto outs = mainOutputChannels();

    if (ins == 1 && outs == 2)
    {
        if (buffer.getNumChannels() >= 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
        // Without this return the loop below would start at channel 1 and clear the copy just
        // made.
        return;
    }

    for (int ch = ins; ch < juce::jmin (outs, buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

//==============================================================================
float KalvexProcessor::getMagnitudeDb (int bandSet, double hz)
{
    return engine->getMagnitudeDb (bandSet, hz, getSampleRate());
}

void KalvexProcessor::switchDeltaOff()
{
    if (auto* delta = tree.getParameter (kalvex::ids::delta))
    {
        // The value is normalised, 0.5 or more meaning on; when delta is already off, no gesture
        // is started.
        if (delta->getValue() >= 0.5f)
            kalvex::setAsGesture (*delta, 0.0f);
    }
}
