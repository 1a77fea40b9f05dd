// What a VST3 host sees of the built bundle: identity, buses, layouts, latency,
// parameters, audio and state.

#include "online/HttpFetch.h"
#include "online/SystemInfo.h"
#include "support/HostedPlugin.h"
#include "ui/editor/AboutCard.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

using namespace kalvex::test;

namespace
{
// A class ID is 16 raw bytes. Group size 0 leaves out the spaces JUCE would put between bytes, so
// the result is 32 unbroken upper-case digits that compare directly with the literals below.
juce::String hexOf (const Steinberg::TUID cid)
{
    return juce::String::toHexString (cid, 16, 0).toUpperCase();
}

// The path follows the VST3 bundle layout for 64-bit x86 Linux, so the factory test needs a bundle
// built for that platform.
juce::File sharedObject()
{
    return vst3Bundle().getChildFile ("Contents/x86_64-linux/KALVEX EQ.so");
}

// The order matters as much as the names: seven gains for A, seven for B, then the fourteen shapes
// in the same order, then seventeen globals, 45 in all. "A 800" is therefore index 3, "B 50" index
// 7, "A 50 Shape" index 14 and "Input" index 28. A new parameter changes the indices of whatever
// follows it.
juce::StringArray expectedParameterNames()
{
    juce::StringArray names;
    const juce::StringArray labels { "50", "130", "320", "800", "2k", "5k", "12.5k" };

    for (auto set : { "A ", "B " })
        for (auto& label : labels)
            names.add (set + label);

    for (auto set : { "A ", "B " })
        for (auto& label : labels)
            names.add (set + label + " Shape");

    names.addArray ({ "Input", "Output", "Preamp", "EQ In", "Stereo", "Bypass", "Step", "Range", "HPF", "LPF",
                      "Auto-gain", "Mix", "Delta", "Tolerance", "Focus", "Drive", "Oversampling" });
    return names;
}
} // namespace

TEST (HostIdentity, FactoryClassesAndIdentifiers)
{
    ASSERT_TRUE (sharedObject().existsAsFile()) << sharedObject().getFullPathName();

    // The library is opened directly, without JUCE's host, so the raw factory data is checked
    // before any host code interprets it. It unloads when this object goes out of scope, so the
    // factory pointers must not be used after that.
    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (sharedObject().getFullPathName()));

    using GetFactory = Steinberg::IPluginFactory* (*)();
    auto getFactory = (GetFactory) library.getFunction ("GetPluginFactory");
    ASSERT_NE (getFactory, nullptr);
    // A VST3 module on Linux has to export these two beside the factory function. Only their
    // presence is checked.
    EXPECT_NE (library.getFunction ("ModuleEntry"), nullptr);
    EXPECT_NE (library.getFunction ("ModuleExit"), nullptr);

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Velk DSP");
    // Compared for equality, not as a bit test, so an additional factory flag fails here too.
    EXPECT_EQ (info.flags, Steinberg::PFactoryInfo::kUnicode);
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");

    // Fatal on a mismatch, because the loop below asks for exactly indices 0 and 1.
    ASSERT_EQ (factory->countClasses(), 2);

    Steinberg::IPluginFactory2* factory2 = nullptr;
    // A successful query hands out a reference of its own, which is why factory2 and factory are
    // each released at the end.
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2), Steinberg::kResultOk);

    // Categories are collected because the loop accepts the two classes in either order. Two
    // controller classes would pass every check inside the loop; only the lookups after it notice
    // that the processor is absent.
    juce::StringArray seen;

    for (int i = 0; i < 2; ++i)
    {
        Steinberg::PClassInfo2 c;
        ASSERT_EQ (factory2->getClassInfo2 (i, &c), Steinberg::kResultOk);
        const juce::String category (c.category);
        seen.add (category);

        EXPECT_STREQ (c.name, "KALVEX EQ");
        EXPECT_EQ (c.cardinality, Steinberg::PClassInfo::kManyInstances);
        EXPECT_STREQ (c.vendor, "Velk DSP");
        EXPECT_STREQ (c.version, "1.1.3");

        if (category == "Audio Module Class")
        {
            // Hosts find a plug-in again in saved sessions by this ID, so a changed value would
            // leave existing projects without it. The controller's ID below differs from it only
            // in bytes five to eight.
            EXPECT_EQ (hexOf (c.cid), "ABCDEF019182FAEB566C6B714B766C78");
            EXPECT_STREQ (c.subCategories, "Fx|EQ");
        }
        else
        {
            EXPECT_EQ (category, "Component Controller Class");
            EXPECT_EQ (hexOf (c.cid), "ABCDEF011234ABCD566C6B714B766C78");
        }
    }

    EXPECT_TRUE (seen.contains ("Audio Module Class"));
    EXPECT_TRUE (seen.contains ("Component Controller Class"));

    factory2->release();
    factory->release();
}

TEST (HostIdentity, DescriptionSeenByTheHost)
{
    // These values come from the host's scan of the bundle, not from the factory read above, so
    // they also cover the way from class info to JUCE's description.
    const auto& d = hostedDescription();
    EXPECT_EQ (d.name, "KALVEX EQ");
    EXPECT_EQ (d.manufacturerName, "Velk DSP");
    EXPECT_EQ (d.version, "1.1.3");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.category, "Fx|EQ");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (HostIdentity, OneVersionAndBuildNumberEverywhere)
{
    // The bundle's version (the plug-in identity in CMake) is the one the About card,
    // the system report and the update request show, and the build number is the
    // build's: none of them is written a second time in the code.
    const auto& d = hostedDescription();
    // The bundle is tied to the build's macro first. The later checks compare with d.version, so
    // each of them is tied to the macro as well.
    EXPECT_EQ (d.version, KALVEX_VERSION);

    const auto info = vindral::ui::aboutInfo();
    EXPECT_EQ (info.version, d.version);
    EXPECT_EQ (info.build, KALVEX_BUILD_NUMBER);

    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);
    const auto report = vindral::ui::systemInfoText (*plugin);
    EXPECT_TRUE (report.startsWith ("KALVEX " + d.version + " (build " + juce::String (KALVEX_BUILD_NUMBER) + ", ")) << report;

    // The trailing " (" ends the version: without it, a prefix test for "1.1.3" would also accept
    // "1.1.30".
    EXPECT_TRUE (velk::online::userAgent().startsWith ("KALVEX/" + d.version + " (")) << velk::online::userAgent();
}

TEST (HostIdentity, BusesLayoutsLatencyAndMidi)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "KALVEX EQ");
    // Zero must hold with the default settings, which include 2x oversampling.
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());

    // One bus each way is also what the layouts below are built with; JUCE refuses a layout whose
    // bus count differs from the processor's.
    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");

    // A host asks the plug-in itself about a layout only while it is inactive.
    plugin->releaseResources();

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto lcr = juce::AudioChannelSet::createLCR();
    const auto quad = juce::AudioChannelSet::quadraphonic();

    // The accepted pairs are mono or stereo kept as it is, and mono widened to stereo. Folding
    // stereo down to mono is refused, as is anything with more than two channels.
    struct Case { juce::AudioChannelSet in, out; bool accepted; };
    const Case cases[] {
        { mono, mono, true },    { stereo, stereo, true }, { mono, stereo, true },
        { stereo, mono, false }, { lcr, lcr, false },      { quad, quad, false },
        { stereo, quad, false }, { mono, lcr, false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (HostIdentity, FortyFiveParametersInOrderWithDefaultsAndTexts)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);

    const auto& params = plugin->getParameters();
    const auto names = expectedParameterNames();
    // At least 45, since the wrapper may append its own. It has to be fatal: JUCE's array returns
    // a null pointer past its end, and the loop dereferences each entry.
    ASSERT_GE (params.size(), 45);

    for (int i = 0; i < 45; ++i)
        EXPECT_EQ (params[i]->getName (1024), names[i]) << i;

    // No other parameter carries one of our names (extra ones are the wrapper's own).
    for (int i = 45; i < params.size(); ++i)
        EXPECT_FALSE (names.contains (params[i]->getName (1024))) << params[i]->getName (1024);

    // Each text is checked twice: the default value formatted on request, and the current value of
    // a new instance. The second shows that the plug-in really starts at its defaults.
    struct Case { const char* name; const char* defaultText; };
    const Case cases[] {
        { "A 50", "0.0" },        { "B 12.5k", "0.0" },     { "A 800 Shape", "Normal" },
        { "Input", "0.0 dB" },    { "Output", "0.0 dB" },   { "Preamp", "Clean" },
        { "EQ In", "On" },        { "Stereo", "Stereo" },   { "Bypass", "Off" },
        { "Range", "8 dB" },      { "HPF", "Off" },         { "LPF", "Off" },
        { "Auto-gain", "Off" },   { "Mix", "100 %" },       { "Delta", "Off" },
        { "Tolerance", "0 %" },   { "Focus", "50" },        { "Drive", "0.0 dB" },
        { "Oversampling", "2x" },
    };

    for (const auto& c : cases)
    {
        auto* p = parameterNamed (*plugin, c.name);
        ASSERT_NE (p, nullptr) << c.name;
        EXPECT_EQ (p->getText (p->getDefaultValue(), 1024), c.defaultText) << c.name;
        EXPECT_EQ (p->getCurrentValueAsText(), c.defaultText) << c.name;
    }

    auto* a50 = parameterNamed (*plugin, "A 50");
    // Normalised values map linearly onto -8 to 8: (0.25 + 8) / 16 = 0.515625 stands for +0.25,
    // shown with one decimal as "+0.2". Zero is the low end, -8.0.
    EXPECT_EQ (a50->getText ((0.25f + 8.0f) / 16.0f, 1024), "+0.2");
    EXPECT_EQ (a50->getText (0.0f, 1024), "-8.0");
    EXPECT_EQ (parameterNamed (*plugin, "Input")->getText (1.0f, 1024), "+24.0 dB");

    // Looked up by its role, not its name: this is the parameter a host's own bypass button
    // drives.
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (1024), "Bypass");
}

TEST (HostIdentity, AudioBlockComesBack)
{
    auto plugin = loadHosted (48000.0, 256);
    ASSERT_NE (plugin, nullptr);

    // Four blocks of 256 samples. The channel number is added to the phase, so left and right
    // carry different signals.
    juce::AudioBuffer<float> buffer (2, 1024);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.25f * std::sin (0.05f * (float) i + (float) ch));

    processInBlocks (*plugin, buffer, 256);

    for (int ch = 0; ch < 2; ++ch)
    {
        // Only the second half is measured, past any start-up. The input's RMS is 0.25 / sqrt (2),
        // about 0.177, so the limit of 0.05 lies some 11 dB below it and catches silence, not
        // small gain changes.
        EXPECT_GT (buffer.getRMSLevel (ch, 512, 512), 0.05f);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
}

TEST (HostIdentity, SavedStateRestoresInAFreshInstance)
{
    // Declared outside the inner scope so that it outlives the first instance, which is destroyed
    // before the second one loads.
    juce::MemoryBlock state;

    {
        auto plugin = loadHosted();
        ASSERT_NE (plugin, nullptr);
        setPlainValue (*parameterNamed (*plugin, "A 800"), 5.5f, -8.0f, 8.0f);
        setPlainValue (*parameterNamed (*plugin, "Mix"), 40.0f, 0.0f, 100.0f);
        // Index 3 of the choices 0 to 4, normalised as 3 / 4.
        parameterNamed (*plugin, "HPF")->setValueNotifyingHost (0.75f); // "80 Hz"
        // Lets pending message-thread work run before the state is read.
        pumpMessages (50);
        plugin->getStateInformation (state);
    }

    ASSERT_GT (state.getSize(), 0u);

    auto fresh = loadHosted();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages (50);

    EXPECT_EQ (parameterNamed (*fresh, "A 800")->getCurrentValueAsText(), "+5.5");
    EXPECT_EQ (parameterNamed (*fresh, "Mix")->getCurrentValueAsText(), "40 %");
    EXPECT_EQ (parameterNamed (*fresh, "HPF")->getCurrentValueAsText(), "80 Hz");
    // Never touched before saving, so it must still read its default; a restore that put values on
    // the wrong parameters could show up here.
    EXPECT_EQ (parameterNamed (*fresh, "A 50")->getCurrentValueAsText(), "0.0");
}
