// Every input kept for the fuzzers (the corpora of real files and the inputs that
// once failed) through the fuzz targets, that is through the plug-in's own readers
// with their round-trip checks, in the normal test run.

#include "targets/FuzzTargets.h"

#include "support/TimeLimit.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
class FuzzInputs : public testing::TestWithParam<const char*>
{
};

juce::Array<juce::File> keptInputs (const juce::String& target)
{
    juce::Array<juce::File> inputs;
    const juce::File fuzz (KALVEX_SOURCE_DIR "/tests/fuzz");

    for (const auto* kind : { "corpus", "regressions" })
        inputs.addArray (fuzz.getChildFile (kind).getChildFile (target).findChildFiles (juce::File::findFiles, false, "*"));

    return inputs;
}
} // namespace

TEST_P (FuzzInputs, EveryKeptInputPassesTheReadersChecks)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("fuzz");
    const auto target = kalvex::fuzz::makeTarget (GetParam(), folder);
    ASSERT_NE (target, nullptr);

    const auto inputs = keptInputs (GetParam());
    EXPECT_GE (inputs.size(), 3);

    for (const auto& input : inputs)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (input.loadFileAsData (data)) << input.getFullPathName();

        const kalvex::test::TimeLimit limit (10s, "the fuzz input " + input.getFullPathName().toStdString());
        EXPECT_EQ (target->run (static_cast<const std::uint8_t*> (data.getData()), data.getSize()), "")
            << input.getFullPathName();
    }
}

INSTANTIATE_TEST_SUITE_P (Readers, FuzzInputs, testing::Values ("state", "preset", "settings", "answer"),
                          [] (const auto& info) { return std::string (info.param); });
