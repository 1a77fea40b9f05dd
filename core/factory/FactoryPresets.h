#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** The factory presets: "Init" and the 59 presets shipped with the plug-in, and the
    read-only lists built from them.

    Every list is built once, by its first caller (thread-safe static initialisation),
    and never changes afterwards, so all functions here may be called on any thread.
*/
namespace kalvex
{
/** One factory preset. */
struct FactoryPreset
{
    juce::String category;

    juce::String name;

    /** (parameter identifier, plain value) pairs, in the row's order. Plain values are
        dB for gains, trims and drive, 0..100 for mix, focus and tolerance, the choice
        index for choices and 1 for a switch that is on. A parameter the row does not
        name takes its default when the preset is loaded. */
    std::vector<std::pair<juce::String, float>> values;

    juce::String description;

    /** Lower-case tags, in the order written. */
    juce::StringArray tags;

    /** Shown by the quick-start panel (only meaningful in the table's rows). */
    bool quickStart = false;
};

/** One entry of the quick-start list. */
struct QuickStartEntry
{
    juce::String title;        ///< the preset's name in upper case
    juce::String description;
    juce::String name;         ///< the factory preset's name
};

/** The 59 factory rows (without "Init"), grouped by category in category order. Any thread. */
const std::vector<FactoryPreset>& factoryTable();

/** The factory list: "Init" (index 0), then the 59 rows of the table. A row's index
    is its host program number. Any thread. */
const std::vector<FactoryPreset>& factoryPresets();

/** "Vocals", "Drums", "Bass", "Instruments", "Mix Bus", "Creative", in this order. Any thread. */
const juce::StringArray& factoryCategories();

/** The quick-start entries of the flagged table rows, in table order. Any thread. */
const std::vector<QuickStartEntry>& quickStartPresets();

/** Every tag of the factory list ("Init" included), each once, in ascending character
    order (case-sensitive). Any thread. */
const juce::StringArray& factoryTags();

/** The index in the factory list of the first row named exactly (case-sensitively)
    `name`, or -1. "Init" gives 0. Any thread. */
int factoryPresetIndex (const juce::String& name);
} // namespace kalvex
