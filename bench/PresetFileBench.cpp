// Reading one preset file of the worst shapes at the 1 MiB size limit: the most
// attributes a file can hold, the most tags, and as many attributes as the reader
// accepts with long values. Each read must take well under a second (a few
// milliseconds): reading is linear in the size of the file.

#include "core/presets/Presets.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr size_t fileBytes = 1024 * 1024 - 64;

juce::File writeShape (const juce::String& name, std::string text)
{
    text += "/>";
    velk::presets::presetsFolder().createDirectory();
    const auto file = velk::presets::presetsFolder().getChildFile (name + velk::presets::fileExtension);
    file.replaceWithData (text.data(), text.size());
    return file;
}

/** 1 MiB of short attributes: far more than a preset holds. */
juce::File manyAttributes()
{
    std::string text = "<KALVEXPRESET";
    for (int i = 0; text.size() < fileBytes; ++i)
        text += " a" + std::to_string (i) + "=\"1\"";
    return writeShape ("Attributes", text);
}

/** 1 MiB of tags, every one different. */
juce::File manyTags()
{
    std::string text = "<KALVEXPRESET a800=\"2.0\" presetTags=\"";
    for (int i = 0; text.size() < fileBytes; ++i)
        text += "t" + std::to_string (i) + ",";
    text += "\"";
    return writeShape ("Tags", text);
}

/** The most attributes the reader takes, each a long number. */
juce::File longValues()
{
    std::string text = "<KALVEXPRESET";
    const std::string digits (1000, '1');
    for (int i = 0; i < 1000 && text.size() + digits.size() < fileBytes; ++i)
        text += " a" + std::to_string (i) + "=\"0." + digits + "\"";
    return writeShape ("Values", text);
}

void readShape (benchmark::State& state, const juce::File& file)
{
    state.SetLabel (juce::String (file.getSize() / 1024).toStdString() + " KiB");

    for (auto _ : state)
        benchmark::DoNotOptimize (velk::presets::readPresetFile (file).has_value());
}

void BM_ReadPresetFileManyAttributes (benchmark::State& state) { readShape (state, manyAttributes()); }
void BM_ReadPresetFileManyTags (benchmark::State& state)       { readShape (state, manyTags()); }
void BM_ReadPresetFileLongValues (benchmark::State& state)     { readShape (state, longValues()); }
} // namespace

BENCHMARK (BM_ReadPresetFileManyAttributes)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadPresetFileManyTags)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReadPresetFileLongValues)->Unit (benchmark::kMillisecond);
