// MIDI control through a VST3 host: the host turns Control Change messages in its
// MIDI buffer into the VST3 MIDI-mapping parameters, and JUCE's wrapper turns those
// back into controller messages for the plug-in's MIDI learn.
//
// A host cannot start a learn: only the plug-in's own editor can. So the learn is
// made in-process, through the processor's audio entry point with the controller
// message in the block's MIDI buffer, and its state blob, the binding in it, is
// then restored into the built plug-in as a host restores a session. From there on
// every controller message travels the host's path.

#include "support/HostedPlugin.h"

#include "core/KalvexProcessor.h"

#include <gtest/gtest.h>

using namespace kalvex::test;

namespace
{
void sendController (juce::AudioProcessor& plugin, int channel, int controller, int value)
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, value), 17);
    plugin.processBlock (buffer, midi);
}
} // namespace

TEST (HostMidi, ALearnedControllerDrivesItsParameterThroughTheHost)
{
    // Learn "a12k": the next controller message in an audio block binds controller 74.
    juce::MemoryBlock learned;
    {
        KalvexProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        processor.getPlatform().midiLearn().startLearn ("a12k");
        sendController (processor, 10, 74, 64);
        processor.getStateInformation (learned);
    }

    const auto learnedXml = juce::AudioProcessor::getXmlFromBinary (learned.getData(), (int) learned.getSize());
    ASSERT_NE (learnedXml, nullptr);
    ASSERT_NE (learnedXml->getChildByName ("MIDI")->getChildByName ("CC"), nullptr);
    EXPECT_EQ (learnedXml->getChildByName ("MIDI")->getChildByName ("CC")->getIntAttribute ("cc"), 74);

    auto plugin = loadHosted (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    const auto session = hostStateFor (learned);
    plugin->setStateInformation (session.getData(), (int) session.getSize());

    // What the plug-in holds (and saves) for "a12k", in dB.
    const auto a12k = [&]
    {
        const auto state = pluginStateXml (*plugin);

        if (state != nullptr)
            for (auto* child : state->getChildWithTagNameIterator ("PARAM"))
                if (child->getStringAttribute ("id") == "a12k")
                    return child->getDoubleAttribute ("value");

        return -100.0;
    };

    struct Case
    {
        int channel, controller, value;
        double expected;
    };

    const Case cases[] {
        { 1, 74, 127, 8.0 },
        { 16, 74, 0, -8.0 },   // any channel
        { 1, 121, 127, -8.0 }, // reset all controllers: nothing moves
        { 1, 75, 127, -8.0 },  // an unbound controller
        { 3, 74, 127, 8.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.controller) + " = " + juce::String (c.value));
        sendController (*plugin, c.channel, c.controller, c.value);

        // Set by the plug-in's timer on its own message thread, within a tick or two.
        // That thread is none of this host's (no editor gave the plug-in the host's run
        // loop): the value leaves with the output parameter changes of the next block,
        // which JUCE's host hands to the edit controller, not as an edit.
        EXPECT_TRUE (waitFor ([&] { return a12k() == c.expected; }, 2000));

        pumpMessages (80);
        EXPECT_EQ (a12k(), c.expected);
    }

    // The binding is still there in the state the host saves next.
    const auto state = pluginStateXml (*plugin);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getChildByName ("MIDI")->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<MIDI><CC cc=\"74\" param=\"a12k\"/></MIDI>");
}
