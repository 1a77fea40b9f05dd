#include "Platform.h"

#include "core/KalvexProcessor.h"

namespace vindral
{
Platform::Platform (KalvexProcessor& p, juce::AudioProcessorValueTreeState& t, juce::UndoManager& u)
    : processor (p), tree (t), undoManager (u)
{
    undoManager.clearUndoHistory();
}

Platform::~Platform()
{
    undoManager.clearUndoHistory();
}

void Platform::Declick::process (float* const*, int, int, double, double) noexcept {}

void Platform::processMidi (juce::AudioBuffer<float>&, juce::MidiBuffer&, bool) noexcept {}

void Platform::getState (juce::MemoryBlock& destination)
{
    if (auto xml = tree.copyState().createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

void Platform::setState (const void* data, int sizeInBytes)
{
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (tree.state.getType()))
            tree.replaceState (juce::ValueTree::fromXml (*xml));
}

int Platform::numPrograms() const { return 1; }
int Platform::currentProgram() const { return 0; }
juce::String Platform::programName (int index) const { return index == 0 ? "Init" : juce::String(); }
void Platform::setCurrentProgram (int) {}
} // namespace vindral
