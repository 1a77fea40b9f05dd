// A host that restores sessions and selects programs on its own thread while the
// plug-in's message thread runs its timer, the audio thread renders and automation
// moves parameters. Inside the built plug-in, JUCE's message thread is the plug-in's
// own internal thread here (no host run loop is attached), so every restore and
// program change of this test arrives off it.

#include "support/HostedPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kalvex::test;

TEST (HostSessions, RestoresAndProgramChangesWhileTheTimerAudioAndAutomationRun)
{
    auto plugin = loadHosted (48000.0, 64);
    ASSERT_NE (plugin, nullptr);

    // Three sessions: a factory preset, hand-made values, and one with a MIDI binding.
    std::vector<juce::MemoryBlock> sessions (3);
    plugin->setCurrentProgram (21);
    // The state names the program at once; its values land with the switch.
    ASSERT_TRUE (waitFor ([&] { return pluginStateXml (*plugin)->getStringAttribute ("presetName") == "Parallel Drum Smash"
                                    && parameterNamed (*plugin, "Mix")->getCurrentValueAsText() == "40 %"; }));
    plugin->getStateInformation (sessions[0]);

    setPlainValue (*parameterNamed (*plugin, "A 800"), -2.5f, -8.0f, 8.0f);
    pumpMessages (20);
    plugin->getStateInformation (sessions[1]);

    auto xml = pluginStateXml (*plugin);
    ASSERT_NE (xml, nullptr);
    auto* cc = xml->getChildByName ("MIDI")->createNewChildElement ("CC");
    cc->setAttribute ("cc", 74);
    cc->setAttribute ("param", "a12k");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    sessions[2] = hostStateFor (blob);

    std::atomic<bool> stop { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        for (int block = 0; ! stop; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (ch, i, 0.25f * std::sin (0.13f * (float) (block * 64 + i)));

            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, block % 128), 0);
            plugin->processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::microseconds (1333));
        }
    });

    std::thread automation ([&]
    {
        auto* mix = parameterNamed (*plugin, "Mix");
        auto* drive = parameterNamed (*plugin, "Drive");

        for (int i = 0; ! stop; ++i)
        {
            mix->setValueNotifyingHost ((float) (i % 100) / 100.0f);
            drive->setValueNotifyingHost ((float) (i % 24) / 24.0f);
            std::this_thread::sleep_for (std::chrono::microseconds (900));
        }
    });

    // The host's own thread: sessions and programs, as fast as it likes.
    juce::MemoryBlock saved;

    for (int i = 0; i < 120; ++i)
    {
        const auto& session = sessions[(size_t) i % sessions.size()];
        plugin->setStateInformation (session.getData(), (int) session.getSize());
        plugin->setCurrentProgram ((i * 7) % 60);
        plugin->getStateInformation (saved);
        EXPECT_GT (componentState (saved).getSize(), 0u);
        pumpMessages (1);
    }

    stop = true;
    audio.join();
    automation.join();

    // Still whole: a last restore is in place when the call returns, and a last
    // program change lands on every stored parameter.
    plugin->setStateInformation (sessions[2].getData(), (int) sessions[2].getSize());
    EXPECT_EQ (parameterNamed (*plugin, "A 800")->getCurrentValueAsText(), "-2.5");
    xml = pluginStateXml (*plugin);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getChildByName ("MIDI")->getNumChildElements(), 1);

    plugin->setCurrentProgram (6); // "De-Box Voice": a800 -3.5, sa800 Tight, a320 -1, a5k 1, hpf 80 Hz
    EXPECT_TRUE (waitFor ([&] { return parameterNamed (*plugin, "A 800 Shape")->getCurrentValueAsText() == "Tight"; }));
    EXPECT_EQ (parameterNamed (*plugin, "A 800")->getCurrentValueAsText(), "-3.5");
    EXPECT_EQ (parameterNamed (*plugin, "HPF")->getCurrentValueAsText(), "80 Hz");
    EXPECT_EQ (parameterNamed (*plugin, "Mix")->getCurrentValueAsText(), "100 %");
    EXPECT_EQ (pluginStateXml (*plugin)->getStringAttribute ("presetName"), "De-Box Voice");
}
