// A preset picked in the plug-in's own editor moves the host's preset list: the
// host hears of the program through the program-change parameter and through its
// unit handler (a program loaded), which is what Ardour follows. A program the
// host picks itself is not announced back to it.

#include "DirectVst3Host.h"

#include "core/factory/FactoryPresets.h"

#include <gtest/gtest.h>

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
