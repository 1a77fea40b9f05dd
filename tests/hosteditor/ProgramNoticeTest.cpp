// A preset picked in the plug-in's own editor moves the host's preset list: the
// host hears of the program through the program-change parameter and through its
// unit handler (a program loaded), which is what Ardour follows. A program the
// host picks itself is not announced back to it.

#include "DirectVst3Host.h"

#include "core/factory/FactoryPresets.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wunused-parameter")
#include <public.sdk/source/common/memorystream.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

using namespace kalvex::test;

namespace
{
juce::String callStartingWith (const juce::StringArray& calls, const juce::String& start)
{
    for (const auto& call : calls)
        if (call.startsWith (start))
            return call;

    return {};
}
} // namespace

TEST (ProgramNotice, APresetPickedInTheEditorIsAnnouncedAndTheHostsOwnPickIsNot)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    EditorInHost host;
    ASSERT_TRUE (host.isReady());
    ASSERT_NE (host.nextKey, juce::Point<int>());
    ASSERT_GE (host.program, 0) << "the factory presets are host programs";
    auto& loop = host.loop;
    auto& instance = host.instance;
    auto& handler = host.handler;
    const auto program = host.program;

    // The editor's next-preset key: from "Init" to the first factory preset.
    ASSERT_TRUE (instance.clickInView (host.frame, host.nextKey));
    const auto programList = "program list " + juce::String (program) + " ";
    ASSERT_TRUE (runUntil (loop, [&] { return callStartingWith (handler.calls, programList).isNotEmpty(); }, 10000))
        << handler.calls.joinIntoString ("\n");

    const auto announced = callStartingWith (handler.calls, programList).fromLastOccurrenceOf (" ", false, false).getIntValue();
    const auto parameter = instance.getController()->getParamNormalized ((Steinberg::Vst::ParamID) program);
    EXPECT_GT (announced, 0) << "a factory preset";
    EXPECT_EQ (announced, juce::roundToInt (parameter * 59.0)) << "the program the parameter holds";
    EXPECT_NE (callStartingWith (handler.calls, "edit " + juce::String (program) + " "), "") << "the parameter moved too";
    // Last: the host has the program's values when it hears of the program (Ardour
    // shows the preset unmodified).
    EXPECT_TRUE (handler.calls[handler.calls.size() - 1].startsWith (programList)) << handler.calls.joinIntoString ("\n");

    // The host picks program 5 itself: it knows, and hears nothing back.
    handler.calls.clear();
    instance.getController()->setParamNormalized ((Steinberg::Vst::ParamID) program, 5.0 / 59.0);
    loop.run (1500);
    EXPECT_EQ (callStartingWith (handler.calls, "program list"), "") << handler.calls.joinIntoString ("\n");
    EXPECT_EQ (callStartingWith (handler.calls, "edit " + juce::String (program) + " "), "");

    // The plug-in's state blob holds the loaded preset's name as XML text.
    const auto state = instance.componentState();
    const std::string bytes (static_cast<const char*> (state.getData()), state.getSize());
    const auto name = kalvex::factoryPresets().at (5).name;
    EXPECT_NE (bytes.find ("presetName=\"" + name.toStdString() + "\""), std::string::npos)
        << "the host's pick, " << name << ", is loaded";
}

// A user or file preset is no program of the list. The host restores a state that holds
// one, as it does when it reopens a session: the program-change parameter stays a value
// of its range (a normalised value between 0 and 1), whatever the plug-in tells the host
// and whatever the host asks the controller for.
TEST (ProgramNotice, AUserPresetLeavesTheProgramParameterInsideItsRange)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    EditorInHost host;
    ASSERT_TRUE (host.isReady());
    auto& instance = host.instance;
    auto& handler = host.handler;
    const auto program = (Steinberg::Vst::ParamID) host.program;

    // The state of "Init" made into one of a user preset: the bank's text is padded so the
    // XML keeps its length (the count in the blob's header).
    auto state = instance.componentState();
    std::string bytes (static_cast<const char*> (state.getData()), state.getSize());
    const auto at = bytes.find ("presetBank=\"factory\"");
    ASSERT_NE (at, std::string::npos);
    bytes.replace (at, 20, "presetBank=\"user\"   ");
    const auto nameAt = bytes.find ("presetName=\"Init\"");
    ASSERT_NE (nameAt, std::string::npos);
    bytes.replace (nameAt, 17, "presetName=\"Mine\"");

    auto* stream = new Steinberg::MemoryStream (bytes.data(), (Steinberg::TSize) bytes.size());
    ASSERT_EQ (instance.getComponent()->setState (stream), Steinberg::kResultOk);
    stream->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
    instance.getController()->setComponentState (stream);
    stream->release();
    host.loop.run (1000);

    const auto restored = instance.componentState();
    ASSERT_NE (std::string (static_cast<const char*> (restored.getData()), restored.getSize()).find ("presetName=\"Mine\""),
               std::string::npos) << "the user preset was restored";

    const auto held = instance.getController()->getParamNormalized (program);
    EXPECT_GE (held, 0.0) << "the controller holds the program parameter outside its range";
    EXPECT_LE (held, 1.0);

    for (const auto& call : handler.calls)
    {
        if (! call.startsWith ("edit " + juce::String ((int) program) + " "))
            continue;

        const auto value = call.fromLastOccurrenceOf (" ", false, false).getDoubleValue();
        EXPECT_TRUE (value >= 0.0 && value <= 1.0) << "the host was told " << call;
    }

    // "Init" picked from the host's list loads over the user preset.
    instance.getController()->setParamNormalized (program, 0.0);
    host.loop.run (500);
    const auto picked = instance.componentState();
    EXPECT_NE (std::string (static_cast<const char*> (picked.getData()), picked.getSize()).find ("presetName=\"Init\""),
               std::string::npos) << "the host's pick of the first program loads it";
}
