// Value sets: reading a value for a parameter, capturing, completing and applying.

#include "core/factory/FactoryPresets.h"
#include "core/params/ParameterIds.h"
#include "core/presets/Presets.h"
#include "ParameterHost.h"

#include <gtest/gtest.h>

#include <limits>

namespace presets = velk::presets;

namespace
{
// Counts the gesture begins and ends the processor reports, so a test can tell how many parameters
// were changed as complete begin and end pairs. Value changes themselves are ignored.
struct GestureCounter final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }

    int begun = 0, ended = 0;
};

// The index is cast to size_t for the lookup through at(), so a negative index would become a huge
// number and could not pass for a valid row.
juce::NamedValueSet factoryValues (const juce::String& name)
{
    return presets::valuesFromFactoryRow (kalvex::factoryPresets().at ((size_t) kalvex::factoryPresetIndex (name)));
}
} // namespace

TEST (PresetValues, ExcludedAndMetadataKeys)
{
    // The comparison is exact, so the order of the ids counts as well as their spelling.
    EXPECT_EQ (presets::excludedIds(), juce::StringArray ({ "bypass", "delta", "os", "tolerance" }));

    for (auto* id : { "bypass", "delta", "os", "tolerance" })
        EXPECT_TRUE (presets::isExcluded (id)) << id;

    // Matching is case-sensitive and takes whole ids: "Bypass" is an ordinary key, and so is the
    // empty string.
    for (auto* id : { "Bypass", "a50", "mix", "" })
        EXPECT_FALSE (presets::isExcluded (id)) << id;

    for (auto* key : { "presetName", "presetCategory", "presetTags", "presetDescription" })
        EXPECT_TRUE (presets::isMetaKey (key)) << key;

    EXPECT_FALSE (presets::isMetaKey ("presetname"));
}

TEST (PresetValues, PlainValueForReadsClampsOrFallsBack)
{
    ParameterHost host;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    // The expected numbers are in the parameter's own units. Infinity counts as unreadable and
    // gives the default, so a50 becomes 0 and not its upper limit of 8, while a finite 1000 is
    // clamped to 8.
    struct Case { const char* id; juce::var value; float expected; };
    const Case cases[] {
        { "a50", juce::var(), 0.0f },          // missing: the default
        { "a50", -2.5, -2.5f },
        { "a50", "3", 3.0f },                  // numeric text
        { "a50", 1000.0, 8.0f },               // clamped to the range
        { "a50", -1.0e9, -8.0f },
        { "a50", nan, 0.0f },
        { "a50", inf, 0.0f },
        { "a50", juce::Array<juce::var> { 1 }, 0.0f }, // not a number at all
        { "hpf", 7, 4.0f },
        { "hpf", 2.4, 2.4f },                  // clamped, not snapped
        { "eqIn", false, 0.0f },
        { "mix", (juce::int64) 40, 40.0f },
        { "focus", juce::var(), 50.0f },
        { "preamp", juce::var(), 1.0f },
        { "os", juce::var(), 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + c.value.toString());
        juce::NamedValueSet values;
        // A void value stands for a missing key: nothing is put in the set, so the lookup itself
        // has to fail.
        if (! c.value.isVoid())
            values.set (c.id, c.value);

        EXPECT_FLOAT_EQ (presets::plainValueFor (host.parameter (c.id), values), c.expected);
    }
}

TEST (PresetValues, CaptureAndCompleteCoverEveryStoredParameterInOrder)
{
    ParameterHost host;
    host.setPlain ("a12k", 4.0f);
    host.setPlain ("hpf", 3.0f);
    host.setPlain ("tolerance", 40.0f);

    const auto captured = presets::captureValues (host.tree);
    // The 4 are the excluded ids: bypass, delta, os and tolerance.
    ASSERT_EQ (captured.size(), kalvex::ids::numParameters - 4);

    // The index moves on only for stored parameters, so the captured set must follow the host's
    // order with no gaps where excluded ones sit.
    int index = 0;
    for (auto* p : host.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID();
        if (! presets::isExcluded (id))
        {
            EXPECT_EQ (captured.getName (index++).toString(), id);
        }
    }

    EXPECT_DOUBLE_EQ ((double) captured["a12k"], 4.0);
    EXPECT_DOUBLE_EQ ((double) captured["hpf"], 3.0);
    // Nothing above sets mix, so this shows that untouched parameters are captured too.
    EXPECT_DOUBLE_EQ ((double) captured["mix"], 100.0);
    EXPECT_FALSE (captured.contains ("tolerance"));

    // One value out of range, one unknown key and one real but excluded parameter: the first is
    // clamped to 8, the other two are dropped.
    juce::NamedValueSet partial;
    partial.set ("a50", 99.0);
    partial.set ("junk", 1.0);
    partial.set ("os", 2.0);

    const auto completed = presets::completeValues (host.tree, partial);
    EXPECT_EQ (completed.size(), captured.size());
    EXPECT_DOUBLE_EQ ((double) completed["a50"], 8.0);
    EXPECT_DOUBLE_EQ ((double) completed["a12k"], 0.0) << "the default, not the current value";
    EXPECT_FALSE (completed.contains ("junk"));
    EXPECT_FALSE (completed.contains ("os"));
}

TEST (PresetValues, FactoryRowBecomesAValueSetInRowOrder)
{
    const auto values = factoryValues ("Vocal Air");

    ASSERT_EQ (values.size(), 4);
    const std::pair<const char*, double> expected[] { { "a12k", 4.0 }, { "a5k", 1.5 }, { "a320", -1.5 }, { "hpf", 3.0 } };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (values.getName (i).toString(), expected[i].first);
        // Even hpf, a choice, must be held as a double here.
        EXPECT_TRUE (values.getValueAt (i).isDouble());
        EXPECT_DOUBLE_EQ ((double) values.getValueAt (i), expected[i].second);
    }
}

TEST (PresetValues, ApplyingMasterPolishThenInitSetsOnlyWhatDiffers)
{
    ParameterHost host;
    GestureCounter gestures;
    host.addListener (&gestures);

    // The listener is already attached, so the gesture counts of 5 below also rely on setPlain
    // sending no gestures.
    host.setPlain ("bypass", 1.0f);
    host.setPlain ("tolerance", 30.0f);

    const auto polish = factoryValues ("Master Polish");
    // Counted before applying, since applying removes the differences. The five are step, range,
    // a50, a320 and a12k; bypass and tolerance are off their defaults too but do not count.
    EXPECT_EQ (presets::countDifferences (host.tree, polish), 5);
    EXPECT_EQ (presets::applyValues (host.tree, polish), 5);
    EXPECT_EQ (gestures.begun, 5);
    EXPECT_EQ (gestures.ended, 5);

    EXPECT_FLOAT_EQ (host.plain ("step"), 1.0f);
    EXPECT_FLOAT_EQ (host.plain ("range"), 1.0f);
    EXPECT_FLOAT_EQ (host.plain ("a50"), 2.0f);
    EXPECT_FLOAT_EQ (host.plain ("a320"), -1.0f);
    EXPECT_FLOAT_EQ (host.plain ("a12k"), 3.0f);

    // Applying the same set again must find nothing to do, so the stored values have to compare
    // equal after their trip through the parameters.
    EXPECT_EQ (presets::countDifferences (host.tree, polish), 0);
    EXPECT_EQ (presets::applyValues (host.tree, polish), 0);

    // "Init" names no value: everything a preset stores returns to its default.
    EXPECT_EQ (presets::applyValues (host.tree, factoryValues ("Init")), 5);

    for (auto* p : host.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (! presets::isExcluded (ranged->getParameterID()))
        {
            // Both sides are normalised values from 0 to 1, so no conversion to plain units is
            // involved.
            EXPECT_FLOAT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->getParameterID();
        }
    }

    EXPECT_FLOAT_EQ (host.plain ("bypass"), 1.0f) << "never set from presets";
    EXPECT_NEAR (host.plain ("tolerance"), 30.0f, 1.0e-4f) << "never set from presets";

    // The counter is declared after the host and so destroyed first; without this the host would
    // be left holding a dangling pointer.
    host.removeListener (&gestures);
}

// Reading alone keeps 2.4 for hpf; the rounding to a whole step happens on applying, so 2.4 goes
// down to 2 and 1.6 up to 2. The count stays at 2 because the parameters not named are already at
// their defaults.
TEST (PresetValues, ChoiceValuesAreSnappedWhenApplied)
{
    ParameterHost host;
    juce::NamedValueSet values;
    values.set ("hpf", 2.4);
    values.set ("stereo", 1.6);

    EXPECT_EQ (presets::applyValues (host.tree, values), 2);
    EXPECT_FLOAT_EQ (host.plain ("hpf"), 2.0f);
    EXPECT_FLOAT_EQ (host.plain ("stereo"), 2.0f);
}
