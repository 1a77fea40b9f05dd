#include "FactoryPresets.h"

namespace kalvex
{
const std::vector<FactoryPreset>& factoryTable()
{
    static const std::vector<FactoryPreset> table;
    return table;
}

const std::vector<FactoryPreset>& factoryPresets()
{
    static const std::vector<FactoryPreset> list { FactoryPreset { "Init", "Init", {}, "Every control at its default.", { "default", "init" }, false } };
    return list;
}

const juce::StringArray& factoryCategories()
{
    static const juce::StringArray categories { "Vocals", "Drums", "Bass", "Instruments", "Mix Bus", "Creative" };
    return categories;
}

const std::vector<QuickStartEntry>& quickStartPresets()
{
    static const std::vector<QuickStartEntry> list;
    return list;
}

const juce::StringArray& factoryTags()
{
    static const juce::StringArray tags;
    return tags;
}

int factoryPresetIndex (const juce::String& name)
{
    const auto& list = factoryPresets();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return (int) i;
    return -1;
}
} // namespace kalvex
