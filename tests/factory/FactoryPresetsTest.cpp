/*
 * Pins the built-in presets: their order, their records and the lists of categories, quick starts
 * and tags that go with them. The preset list is Init followed by the table, so table row i is
 * list entry i + 1, and a preset's position is the program number that the name lookup returns.
 * The tests compare this data with literals written out here and with the plug-in's real parameter
 * ranges. Adding, moving or renaming a preset therefore means updating the totals, category sizes
 * and sample rows here as well.
 */
#include "core/factory/FactoryPresets.h"
#include "core/presets/Presets.h"
#include "presets/ParameterHost.h"

#include <gtest/gtest.h>

#include <set>

using kalvex::FactoryPreset;

namespace
{
// Finds a preset by its exact name. An unknown name records a failure and then falls back to entry
// 0, because -1 cast to size_t would be a huge index. The reference returned points into the
// preset list, so that list has to outlive the call.
const FactoryPreset& row (const juce::String& name)
{
    const auto index = kalvex::factoryPresetIndex (name);
    EXPECT_GE (index, 0) << name;
    return kalvex::factoryPresets().at ((size_t) juce::jmax (0, index));
}

// Writes the values as "id value" pairs in stored order, so comparing the text checks the order
// too. Whole numbers are expected without decimals, as in "hpf 3"; a preset with no values gives
// an empty string.
juce::String valuesText (const FactoryPreset& preset)
{
    juce::StringArray pairs;
    for (const auto& [id, value] : preset.values)
        pairs.add (id + " " + juce::String (value));
    return pairs.joinIntoString (", ");
}
} // namespace

TEST (FactoryPresets, ListIsInitThenTheTableGroupedByCategory)
{
    const auto& list = kalvex::factoryPresets();
    const auto& table = kalvex::factoryTable();

    // The sizes are asserted because the code below indexes up to list[59], which would read past
    // the end of a shorter list.
    ASSERT_EQ (list.size(), 60u);
    ASSERT_EQ (table.size(), 59u);

    const auto& init = list.front();
    EXPECT_EQ (init.category, "Init");
    EXPECT_EQ (init.name, "Init");
    // Init lists no values at all: defaults are expressed by leaving parameters out.
    EXPECT_TRUE (init.values.empty());
    EXPECT_EQ (init.description, "Every control at its default.");
    EXPECT_EQ (init.tags, juce::StringArray ({ "default", "init" }));
    EXPECT_FALSE (init.quickStart);

    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ (list[i + 1].name, table[i].name) << i;

    EXPECT_EQ (list[1].name, "Vocal Air");
    EXPECT_EQ (list[59].name, "Tilt Bright");

    // Categories appear in order, each as one contiguous run of the stated size.
    const juce::StringArray categories { "Vocals", "Drums", "Bass", "Instruments", "Mix Bus", "Creative" };
    // One size per category, in the same order. They add up to 59, so the walk below starts at 1,
    // just after Init, and ends on the last entry: Vocals take 1 to 11, Drums 12 to 22, and so on.
    const int counts[] { 11, 11, 7, 13, 11, 6 };
    EXPECT_EQ (kalvex::factoryCategories(), categories);

    size_t index = 1;
    for (int c = 0; c < categories.size(); ++c)
        for (int n = 0; n < counts[c]; ++n, ++index)
            EXPECT_EQ (list[index].category, categories[c]) << list[index].name;

    // Presets are looked up by name, so with a duplicate one of the two could not be reached.
    std::set<juce::String> names;
    for (const auto& preset : list)
        EXPECT_TRUE (names.insert (preset.name).second) << "duplicate " << preset.name;
}

TEST (FactoryPresets, SampleRowsCarryTheirWholeRecord)
{
    struct Expected
    {
        int program;
        const char* category;
        const char* name;
        const char* values;
        const char* description;
        const char* tags;
        bool quickStart;
    };

    // The program numbers are list positions, so they include the offset for Init: the first table
    // row is 1 and the last is 59.
    const Expected rows[] {
        { 1, "Vocals", "Vocal Air", "a12k 4, a5k 1.5, a320 -1.5, hpf 3",
          "Open air on top, a little low-mid mud out, rumble gone.", "vocal air bright", true },
        { 4, "Vocals", "Lead Vocal Iron", "preamp 2, drive 4, a320 -1, a2k 2, a12k 3, hpf 3, autoGain 1",
          "A driven, upfront lead: iron grit, presence and air at the same loudness.", "vocal lead iron drive", false },
        { 13, "Drums", "Kick Thump", "a50 4, a320 -3, a2k 2",
          "Deep thump, the boxy middle scooped, the beater clicks.", "kick thump scoop", false },
        { 21, "Drums", "Parallel Drum Smash", "preamp 2, drive 12, a50 4, a320 -3, a5k 4, mix 40, autoGain 1",
          "Saturated, scooped drums blended under the dry kit.", "drums parallel smash mix", false },
        { 28, "Bass", "808 Weight", "a50 5, a130 -1.5, a2k 1.5, preamp 2, drive 5",
          "Sub weight and iron harmonics so the 808 reads on phones.", "bass 808 sub harmonics", false },
        { 40, "Instruments", "Synth Pad Space", "a50 -3, a320 -2, a12k 3, stereo 2, b5k 2, b12k 3, hpf 3",
          "Pads moved out of the way: thin in the middle, airy sides.", "synth pad space wide", false },
        { 44, "Mix Bus", "Master Polish", "range 1, step 1, a50 2, a320 -1, a12k 3",
          "Half range and 1 dB steps: fine, repeatable moves for mastering.", "master polish fine", false },
        { 47, "Mix Bus", "Master Clean Lift", "preamp 0, range 1, a130 1, a800 -0.5, a12k 2, autoGain 1",
          "A clean, linear mastering lift, the preamp out of the path.", "master clean linear", false },
        { 53, "Mix Bus", "Vinyl Pre-Master", "hpf 2, lpf 1, a5k -1, stereo 2, b50 -6, range 1",
          "Ready for the cut: no sub rumble, mono lows, softer sibilance.", "master vinyl premaster", false },
        { 59, "Creative", "Tilt Bright", "a50 -3, a130 -2, a320 -1, a2k 1, a5k 2, a12k 3, focus 0, autoGain 1",
          "A smooth tilt toward the top, level matched.", "creative tilt bright", false },
    };

    for (const auto& expected : rows)
    {
        SCOPED_TRACE (expected.name);
        ASSERT_EQ (kalvex::factoryPresetIndex (expected.name), expected.program);

        const auto& preset = row (expected.name);
        EXPECT_EQ (preset.category, expected.category);
        EXPECT_EQ (valuesText (preset), expected.values);
        EXPECT_EQ (preset.description, expected.description);
        // Joining with spaces loses nothing, since the tags are single words, a rule the next test
        // checks.
        EXPECT_EQ (preset.tags.joinIntoString (" "), expected.tags);
        EXPECT_EQ (preset.quickStart, expected.quickStart);
    }
}

TEST (FactoryPresets, EveryValueNamesAStoredParameterAndALegalValue)
{
    // Supplies the real parameters, so the limits come from their own ranges and not from a copy
    // kept here.
    ParameterHost host;

    for (const auto& preset : kalvex::factoryPresets())
    {
        std::set<juce::String> seen;

        for (const auto& [id, value] : preset.values)
        {
            SCOPED_TRACE ((preset.name + " " + id).toStdString());
            auto* parameter = host.tree.getParameter (id);
            // Stops the test on an unknown id, because the lines below dereference the pointer.
            ASSERT_NE (parameter, nullptr);
            EXPECT_FALSE (velk::presets::isExcluded (id));
            EXPECT_TRUE (seen.insert (id).second) << "named twice";

            const auto& range = parameter->getNormalisableRange();
            EXPECT_GE (value, range.start);
            EXPECT_LE (value, range.end);
            // A legal value must survive snapping unchanged. On a range from 0 in steps of 0.5,
            // for instance, 1.3 would become 1.5 and fail, although it lies within the limits.
            EXPECT_EQ (range.snapToLegalValue (value), value) << "not a legal value";
        }

        EXPECT_FALSE (preset.tags.isEmpty()) << preset.name;
        EXPECT_FALSE (preset.description.isEmpty()) << preset.name;

        for (const auto& tag : preset.tags)
            EXPECT_TRUE (tag.isNotEmpty() && tag == tag.toLowerCase() && ! tag.containsChar (' ')) << preset.name;
    }
}

TEST (FactoryPresets, MidSideRowsAreExactlyTheOnesUsingBandSetB)
{
    const juce::StringArray expected { "Synth Pad Space", "Wide Air M/S", "Mono Lows M/S", "Stereo Width Lift",
                                       "Vinyl Pre-Master" };
    juce::StringArray midSide, usingSetB;

    for (const auto& preset : kalvex::factoryPresets())
        for (const auto& [id, value] : preset.values)
        {
            if (id == "stereo" && value == 2.0f)
                midSide.add (preset.name);
            // Relies on set B's ids being the ones that start with "b". A preset can use several,
            // such as b5k and b12k in Synth Pad Space, so its name is added only once. Both lists
            // fill in preset order, which is why they can be compared directly with the expected
            // one.
            if (id.startsWith ("b"))
                usingSetB.addIfNotAlreadyThere (preset.name);
        }

    EXPECT_EQ (midSide, expected);
    EXPECT_EQ (usingSetB, expected);
}

TEST (FactoryPresets, QuickStartListFollowsTheFlaggedRows)
{
    const auto& list = kalvex::quickStartPresets();
    const char* titles[] { "VOCAL AIR", "VOCAL PRESENCE", "DRUM BUS WEIGHT", "BASS ROUND", "GUITAR BODY", "MIX BUS SMILE" };

    // Asserted because the loop uses the same index for titles, which has six entries.
    ASSERT_EQ (list.size(), 6u);

    int flagged = 0;
    for (const auto& preset : kalvex::factoryTable())
        flagged += preset.quickStart ? 1 : 0;
    EXPECT_EQ (flagged, 6);

    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (list[i].title, titles[i]);
        const auto& preset = row (list[i].name);
        EXPECT_TRUE (preset.quickStart);
        // The title is the preset's name in capitals, "Vocal Air" becoming "VOCAL AIR", so
        // renaming a preset changes its title too.
        EXPECT_EQ (list[i].title, preset.name.toUpperCase());
        EXPECT_EQ (list[i].description, preset.description);
    }
}

TEST (FactoryPresets, TagsAreTheSortedUniqueUnionOfEveryRow)
{
    const auto& tags = kalvex::factoryTags();

    ASSERT_EQ (tags.size(), 125);
    EXPECT_EQ (tags[0], "808");
    EXPECT_EQ (tags[tags.size() - 1], "width");
    // These two come from Init, so the union has to run over the full list and not just the table.
    EXPECT_TRUE (tags.contains ("default") && tags.contains ("init"));

    // Strictly less, so this one check proves both the sorting and that no tag appears twice. The
    // comparison is by character, which puts "808" ahead of the words.
    for (int i = 1; i < tags.size(); ++i)
        EXPECT_LT (tags[i - 1].compare (tags[i]), 0) << tags[i - 1] << " / " << tags[i];

    for (const auto& preset : kalvex::factoryPresets())
        for (const auto& tag : preset.tags)
            EXPECT_TRUE (tags.contains (tag)) << tag;

    // Only the combined list is sorted; a preset keeps its tags in the order they were written.
    EXPECT_EQ (row ("Lead Vocal Iron").tags, juce::StringArray ({ "vocal", "lead", "iron", "drive" }));
}

TEST (FactoryPresets, IndexLookupIsExactAndCaseSensitive)
{
    // A different case, a trailing space, a category in front and an empty name all give -1: the
    // lookup neither trims nor guesses.
    const std::pair<const char*, int> cases[] {
        { "Init", 0 }, { "Vocal Air", 1 }, { "Kick Thump", 13 }, { "kick thump", -1 }, { "Kick Thump ", -1 },
        { "Tilt Bright", 59 }, { "", -1 }, { "Vocals - Vocal Air", -1 },
    };

    for (const auto& [name, index] : cases)
        EXPECT_EQ (kalvex::factoryPresetIndex (name), index) << name;
}
