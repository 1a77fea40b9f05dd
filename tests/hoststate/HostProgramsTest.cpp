// Host programs and the state blob as a VST3 host sees them, through the built
// bundle: program names, what selecting a program sets, and a saved session
// restored into a fresh instance.

#include "support/HostedPlugin.h"

#include "core/KalvexProcessor.h"
#include "core/factory/FactoryPresets.h"
#include "core/presets/Presets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kalvex::test;

namespace
{
/** The parameter layout in-process, to know every parameter's range and default. */
struct Layout
{
    KalvexProcessor reference;

    juce::RangedAudioParameter& at (int index)
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (reference.getParameters()[index]);
    }

    /** The normalised value row `row` gives parameter `index` (its default when the row
        does not name it). */
    float expectedForRow (int index, const kalvex::FactoryPreset& row)
    {
        auto& p = at (index);

        for (const auto& [id, value] : row.values)
            if (id == p.paramID)
                return p.convertTo0to1 (value);

        return p.getDefaultValue();
    }
};

constexpr int numParameters = 45;
} // namespace

TEST (HostPrograms, SixtyProgramsNamedAfterTheFactoryList)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 60);

    const auto& list = kalvex::factoryPresets();
    EXPECT_EQ (plugin->getProgramName (0), "Init");

    for (int i = 1; i < 60; ++i)
        EXPECT_EQ (plugin->getProgramName (i), list[(size_t) i].category + " - " + list[(size_t) i].name) << i;

    EXPECT_EQ (plugin->getProgramName (13), "Drums - Kick Thump");
    EXPECT_EQ (plugin->getCurrentProgram(), 0);
}

TEST (HostPrograms, SelectingAProgramSetsEveryStoredParameterToItsRow)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    Layout layout;

    // The four that presets never touch, moved away from their defaults.
    const std::pair<const char*, float> untouched[] {
        { "Bypass", 1.0f }, { "Delta", 1.0f }, { "Oversampling", 1.0f }, { "Tolerance", 0.3f },
    };

    for (const auto& [name, value] : untouched)
        parameterNamed (*plugin, name)->setValueNotifyingHost (value);

    setPlainValue (*parameterNamed (*plugin, "A 50"), 6.0f, -8.0f, 8.0f);

    const auto& params = plugin->getParameters();
    const auto& list = kalvex::factoryPresets();

    for (const int program : { 13, 40, 1, 59, 0, 44, 21 })
    {
        SCOPED_TRACE (list[(size_t) program].name);
        plugin->setCurrentProgram (program);

        const auto rowApplied = [&]
        {
            for (int i = 0; i < numParameters; ++i)
                if (! juce::String ("bypass delta os tolerance").contains (layout.at (i).paramID)
                    && std::abs (params[i]->getValue() - layout.expectedForRow (i, list[(size_t) program])) > 1.0e-5f)
                    return false;

            return true;
        };

        EXPECT_TRUE (waitFor (rowApplied));

        for (int i = 0; i < numParameters; ++i)
        {
            const auto& id = layout.at (i).paramID;

            if (velk::presets::isExcluded (id))
                continue;

            EXPECT_NEAR (params[i]->getValue(), layout.expectedForRow (i, list[(size_t) program]), 1.0e-5f) << id;
        }

        for (const auto& [name, value] : untouched)
            EXPECT_FLOAT_EQ (parameterNamed (*plugin, name)->getValue(), value) << name;

        const auto state = pluginStateXml (*plugin);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getStringAttribute ("presetName"), list[(size_t) program].name);
        EXPECT_EQ (state->getStringAttribute ("presetBank"), "factory");
        EXPECT_EQ (plugin->getCurrentProgram(), program);
    }
}

TEST (HostPrograms, AProgramsValuesReachTheHostOnItsOwnThreadNotAsEdits)
{
    // The values of a program the host chose are read again by the host. Reported as
    // edits from the plug-in's own message thread, they would reach this host's
    // controller late (JUCE keeps them for its next flush), after a state restored in
    // between, and move the restored parameters back to the program's values.
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    Layout layout;

    struct Watch final : juce::AudioProcessorListener
    {
        const std::thread::id host = std::this_thread::get_id();
        std::atomic<int> elsewhere { 0 };

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
        {
            if (std::this_thread::get_id() != host)
                ++elsewhere;
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    } watch;

    plugin->addListener (&watch);
    const auto& params = plugin->getParameters();
    const auto& list = kalvex::factoryPresets();

    for (const int program : { 13, 40, 0, 59 })
    {
        SCOPED_TRACE (list[(size_t) program].name);
        plugin->setCurrentProgram (program);

        EXPECT_TRUE (waitFor ([&]
        {
            for (int i = 0; i < numParameters; ++i)
                if (! velk::presets::isExcluded (layout.at (i).paramID)
                    && std::abs (params[i]->getValue() - layout.expectedForRow (i, list[(size_t) program])) > 1.0e-5f)
                    return false;

            return true;
        }));

        EXPECT_EQ (watch.elsewhere.load(), 0);
    }

    plugin->removeListener (&watch);
}

TEST (HostPrograms, SavedSessionRestoresInAFreshInstance)
{
    juce::MemoryBlock session;
    std::vector<float> values;

    {
        auto plugin = loadHosted();
        ASSERT_NE (plugin, nullptr);
        plugin->setCurrentProgram (45); // "Wide Air M/S"
        ASSERT_TRUE (waitFor ([&] { return parameterNamed (*plugin, "Stereo")->getCurrentValueAsText() == "M/S"; }));

        setPlainValue (*parameterNamed (*plugin, "B 800"), -2.5f, -8.0f, 8.0f);
        parameterNamed (*plugin, "Oversampling")->setValueNotifyingHost (1.0f);
        pumpMessages (50);

        plugin->getStateInformation (session);

        for (int i = 0; i < numParameters; ++i)
            values.push_back (plugin->getParameters()[i]->getValue());
    }

    auto fresh = loadHosted();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (session.getData(), (int) session.getSize());

    // The restore is complete when the call returns: the host reads the values at once.
    for (int i = 0; i < numParameters; ++i)
        EXPECT_FLOAT_EQ (fresh->getParameters()[i]->getValue(), values[(size_t) i]) << i;

    EXPECT_EQ (parameterNamed (*fresh, "B 800")->getCurrentValueAsText(), "-2.5");
    EXPECT_EQ (parameterNamed (*fresh, "Oversampling")->getCurrentValueAsText(), "4x");
    EXPECT_EQ (fresh->getCurrentProgram(), 45);

    const auto state = pluginStateXml (*fresh);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("presetName"), "Wide Air M/S");
}

TEST (HostPrograms, InitFromTheHostsListLoadsOverAUserOrFilePreset)
{
    for (const char* bank : { "user", "file" })
    {
        SCOPED_TRACE (bank);
        auto plugin = loadHosted();
        ASSERT_NE (plugin, nullptr);

        juce::XmlElement preset ("KALVEX");
        preset.setAttribute ("presetName", "My Song");
        preset.setAttribute ("presetBank", bank);
        auto* a800 = preset.createNewChildElement ("PARAM");
        a800->setAttribute ("id", "a800");
        a800->setAttribute ("value", 6.0);

        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (preset, blob);
        const auto session = hostStateFor (blob);
        plugin->setStateInformation (session.getData(), (int) session.getSize());

        // Restoring leaves the preset alone: the wrapper's own program bookkeeping
        // after a restore must not count as a choice of "Init".
        pumpMessages (200);
        auto* gain = parameterNamed (*plugin, "A 800");
        EXPECT_FLOAT_EQ (gain->getValue(), 0.875f) << "+6 dB";
        ASSERT_NE (pluginStateXml (*plugin), nullptr);
        EXPECT_EQ (pluginStateXml (*plugin)->getStringAttribute ("presetName"), "My Song");

        plugin->setCurrentProgram (0);

        EXPECT_TRUE (waitFor ([&] { return gain->getValue() == 0.5f; })) << "0 dB";
        const auto state = pluginStateXml (*plugin);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getStringAttribute ("presetName"), "Init");
        EXPECT_EQ (state->getStringAttribute ("presetBank"), "factory");
    }
}

// In the spirit of a validator's state-restoration test with random seeds: a host
// that changes program and reads the state at once, then moves parameters and puts
// that state back. The host's calls arrive off the plug-in's message thread here,
// as with a host whose editor is closed.
TEST (HostPrograms, AStateReadRightAfterAProgramChangeHoldsThatProgram)
{
    auto plugin = loadHosted (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    const auto& list = kalvex::factoryPresets();

    // Audio runs while programs change, so that a switch can also wait for the
    // declick gate. It pauses while parameters are moved and the state put back: the
    // host would hand the moved values (and its program parameter) to the next block
    // again, after the restore.
    std::atomic<bool> stop { false }, pause { false }, paused { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);

        while (! stop)
        {
            paused = pause.load();

            if (! paused)
            {
                fillSine (buffer, 440.0, 48000.0, 0.25f);
                juce::MidiBuffer midi;
                plugin->processBlock (buffer, midi);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    const auto setPaused = [&] (bool p)
    {
        pause = p;
        ASSERT_TRUE (waitFor ([&] { return paused.load() == p; }, 5000));
    };

    // Whether the host's parameters hold the values of the state's PARAM children.
    Layout layout;
    const auto hostHolds = [&] (const juce::XmlElement& state)
    {
        int index = 0;

        for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        {
            const auto expected = layout.at (index).convertTo0to1 ((float) child->getDoubleAttribute ("value"));

            if (std::abs (plugin->getParameters()[index]->getValue() - expected) > 1.0e-4f)
                return false;

            ++index;
        }

        return index > 0;
    };

    const auto stateText = [&]
    {
        const auto xml = pluginStateXml (*plugin);
        return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String();
    };

    for (int seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE ("seed " + juce::String (seed));
        juce::Random random (seed);

        for (int step = 0; step < 4; ++step)
        {
            const auto program = random.nextInt ((int) list.size());
            plugin->setCurrentProgram (program);

            // Read at once: it already names the program and holds its values.
            const auto atOnce = stateText();
            const auto xml = juce::parseXML (atOnce);
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getStringAttribute ("presetName"), list[(size_t) program].name);

            // Once the switch has landed (the host sees the values), the state reads the same.
            ASSERT_TRUE (waitFor ([&] { return hostHolds (*xml); }));
            EXPECT_EQ (stateText(), atOnce);

            // Moved parameters and a program change that the restore must cancel.
            setPaused (true);
            juce::MemoryBlock saved;
            plugin->getStateInformation (saved);

            // (The host's own program parameter is left to setCurrentProgram.)
            for (auto* p : plugin->getParameters())
                if (random.nextBool() && p->getName (64) != "Program")
                    p->setValueNotifyingHost (random.nextFloat());

            plugin->setCurrentProgram (random.nextInt ((int) list.size()));
            plugin->setStateInformation (saved.getData(), (int) saved.getSize());

            EXPECT_EQ (stateText(), atOnce) << "right after the restore";
            pumpMessages (60);
            EXPECT_EQ (stateText(), atOnce) << "and after the message thread ran";

            // Let the host's late deliveries land before the next program change.
            setPaused (false);
            pumpMessages (60);
        }
    }

    stop = true;
    audio.join();
}
