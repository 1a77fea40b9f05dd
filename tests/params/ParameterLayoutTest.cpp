/*
 * Checks the parameters a new processor publishes, the texts they show and accept, and how they
 * treat values that are no numbers. The fixture gives each test its own processor and converts
 * between plain values and text by way of the normalised 0 to 1 value, so the tables can be
 * written in plain units. The layout test first builds the expected ids and names in host order
 * and then walks the real list by index, which makes a moved or inserted parameter fail. The
 * formatting functions are tested directly, without a processor.
 */
#include "core/KalvexProcessor.h"
#include "core/params/ParameterIds.h"
#include "core/params/ParameterLayout.h"

#include <gtest/gtest.h>

namespace
{
struct ParameterRow
{
    const char* id;
    const char* name;
    // In plain units. For a choice these are indices, so three choices give 0 to 2, and an on/off
    // parameter has 0 to 1.
    float minimum, maximum, defaultValue;
    const char* defaultText;
};

// The 17 parameters after the four band groups, in host order.
const ParameterRow otherParameters[] {
    { "inTrim", "Input", -24, 24, 0, "0.0 dB" },
    { "outTrim", "Output", -24, 24, 0, "0.0 dB" },
    { "preamp", "Preamp", 0, 2, 1, "Clean" },
    { "eqIn", "EQ In", 0, 1, 1, "On" },
    { "stereo", "Stereo", 0, 2, 0, "Stereo" },
    { "bypass", "Bypass", 0, 1, 0, "Off" },
    { "step", "Step", 0, 1, 0, "Off" },
    { "range", "Range", 0, 1, 0, "8 dB" },
    { "hpf", "HPF", 0, 4, 0, "Off" },
    { "lpf", "LPF", 0, 4, 0, "Off" },
    { "autoGain", "Auto-gain", 0, 1, 0, "Off" },
    { "mix", "Mix", 0, 100, 100, "100 %" },
    { "delta", "Delta", 0, 1, 0, "Off" },
    { "tolerance", "Tolerance", 0, 100, 0, "0 %" },
    { "focus", "Focus", 0, 100, 50, "50" },
    { "drive", "Drive", -12, 12, 0, "0.0 dB" },
    { "os", "Oversampling", 0, 2, 1, "2x" },
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    KalvexProcessor processor;

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.getParameterTree().getParameter (id);
        // A failed expectation does not stop the test, so an unknown id is named in the output
        // before the line below dereferences null.
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    juce::String textAt (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        // The parameter takes the normalised value, hence the conversion first. 1024 is a length
        // limit far above any text here, so nothing is cut short.
        return p.getText (p.convertTo0to1 (plain), 1024);
    }

    float plainFromText (const juce::String& id, const juce::String& text)
    {
        auto& p = parameter (id);
        // The result is held within 0 to 1 before it is converted back, so text beyond the range
        // gives the end of the range: "150 %" for mix gives 100.
        return p.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p.getValueForText (text)));
    }
};
} // namespace

TEST_F (ParameterLayoutTest, FortyFiveParametersInHostOrderWithNamesRangesAndDefaults)
{
    const auto& params = processor.getParameters();
    // Two sets of 7 gains, two sets of 7 shapes and the 17 others make 45. This is an assertion
    // because the loops below index the list up to that number.
    ASSERT_EQ (params.size(), 45);

    juce::StringArray expectedIds, expectedNames;
    const juce::StringArray labels { "50", "130", "320", "800", "2k", "5k", "12.5k" };

    // The set is the outer loop, so all of A comes before B: a gain stands at set * 7 + band,
    // which puts "B 320" at 7 + 2 = 9.
    for (int set = 0; set < 2; ++set)
        for (int band = 0; band < 7; ++band)
        {
            expectedIds.add (kalvex::ids::gains (set)[(size_t) band]);
            expectedNames.add (juce::String (set == 0 ? "A " : "B ") + labels[band]);
        }

    // The shapes follow in the same order from index 14, "A 50 Shape", to 27, "B 12.5k Shape".
    for (int set = 0; set < 2; ++set)
        for (int band = 0; band < 7; ++band)
        {
            expectedIds.add (kalvex::ids::shapes (set)[(size_t) band]);
            expectedNames.add (juce::String (set == 0 ? "A " : "B ") + labels[band] + " Shape");
        }

    for (const auto& row : otherParameters)
    {
        expectedIds.add (row.id);
        expectedNames.add (row.name);
    }

    for (int i = 0; i < 45; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expectedIds[i]) << i;
        EXPECT_EQ (p->getName (1024), expectedNames[i]) << i;
        EXPECT_EQ (p->getVersionHint(), 1) << i;
    }

    // The gains. An interval of 0 means a continuous range without steps, and the default text has
    // neither a sign nor a unit.
    for (int i = 0; i < 14; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        EXPECT_EQ (p->getNormalisableRange().start, -8.0f);
        EXPECT_EQ (p->getNormalisableRange().end, 8.0f);
        EXPECT_EQ (p->getNormalisableRange().interval, 0.0f);
        EXPECT_EQ (p->convertFrom0to1 (p->getDefaultValue()), 0.0f);
        EXPECT_EQ (p->getText (p->getDefaultValue(), 1024), "0.0");
    }

    for (int i = 14; i < 28; ++i)
    {
        auto* p = dynamic_cast<juce::AudioParameterChoice*> (params[i]);
        ASSERT_NE (p, nullptr) << i;
        EXPECT_EQ (p->choices, juce::StringArray ({ "Wide", "Normal", "Tight" }));
        // The index on an untouched processor, so this checks that the default is "Normal".
        EXPECT_EQ (p->getIndex(), 1);
    }

    // Looked up by id, since their positions were checked above; the row number is not the host
    // index, which is 28 higher.
    for (int i = 0; i < 17; ++i)
    {
        const auto& row = otherParameters[i];
        auto& p = parameter (row.id);
        SCOPED_TRACE (row.id);
        EXPECT_EQ (p.getNormalisableRange().start, row.minimum);
        EXPECT_EQ (p.getNormalisableRange().end, row.maximum);
        EXPECT_EQ (p.convertFrom0to1 (p.getDefaultValue()), row.defaultValue);
        EXPECT_EQ (p.getText (p.getDefaultValue(), 1024), row.defaultText);
    }

    // The unit is published as a label as well as being part of the text. The gains and focus have
    // none in either place.
    EXPECT_EQ (parameter ("inTrim").getLabel(), "dB");
    EXPECT_EQ (parameter ("drive").getLabel(), "dB");
    EXPECT_EQ (parameter ("mix").getLabel(), "%");
    EXPECT_EQ (parameter ("tolerance").getLabel(), "%");
    EXPECT_EQ (parameter ("focus").getLabel(), "");
    EXPECT_EQ (parameter ("a50").getLabel(), "");
}

TEST_F (ParameterLayoutTest, ValueToTextTable)
{
    struct Case { const char* id; float plain; const char* text; };
    // Ties go to the even digit: 0.25 is 2.5 tenths and becomes +0.2, and both 49.5 and 50.5
    // become 50 while 51.5 becomes 52. A value that rounds to zero loses its sign, so -0.04 reads
    // "0.0". For choices the number is the index.
    const Case cases[] {
        { "a50", 0.0f, "0.0" },        { "a50", 0.25f, "+0.2" },     { "a50", -8.0f, "-8.0" },
        { "a50", 0.35f, "+0.4" },      { "a50", -0.04f, "0.0" },     { "a50", 8.0f, "+8.0" },
        { "inTrim", 24.0f, "+24.0 dB" }, { "outTrim", -24.0f, "-24.0 dB" }, { "drive", 1.5f, "+1.5 dB" },
        { "drive", -3.0f, "-3.0 dB" }, { "drive", 0.04f, "0.0 dB" },  { "mix", 100.0f, "100 %" },
        { "mix", 0.0f, "0 %" },        { "tolerance", 0.0f, "0 %" },  { "focus", 50.0f, "50" },
        { "focus", 49.5f, "50" },      { "focus", 50.5f, "50" },     { "focus", 51.5f, "52" },
        { "sa12k", 0.0f, "Wide" },     { "sb50", 2.0f, "Tight" },    { "hpf", 3.0f, "80 Hz" },
        { "lpf", 4.0f, "6 kHz" },      { "range", 1.0f, "4 dB" },    { "os", 0.0f, "1x" },
        { "stereo", 2.0f, "M/S" },     { "preamp", 2.0f, "Iron" },   { "step", 1.0f, "On" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (textAt (c.id, c.plain), c.text) << c.id << " at " << c.plain;
}

TEST_F (ParameterLayoutTest, TextToValueTable)
{
    struct Case { const char* id; const char* text; float plain; };
    // A unit after the number is ignored, text without a number counts as 0, and a number outside
    // the range is limited to its nearer end, so "-20" for a gain gives -8.
    const Case cases[] {
        { "drive", "3.5 dB", 3.5f }, { "drive", "no number", 0.0f }, { "mix", "40", 40.0f },
        { "mix", "150 %", 100.0f },  { "a50", "-2.5", -2.5f },       { "a50", "-20", -8.0f },
        { "inTrim", "+6 dB", 6.0f }, { "focus", "75", 75.0f },       { "tolerance", "-5 %", 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (plainFromText (c.id, c.text), c.plain) << c.id << " from '" << c.text << "'";
}

TEST (ParameterFormatting, FormatFixedAndSigned)
{
    // The number is a whole count of its last decimal place: 15 with 1 decimal is 1.5, and 1234
    // with 2 is 12.34.
    struct Fixed { juce::int64 n; int decimals; bool plus; const char* text; };
    // The rows hold the edge cases: zeros filled in after the point (7 with 3 decimals), a minus
    // sign kept when the whole part is 0 (-5 with 1), and no plus on zero. The smallest 64-bit
    // number has no positive counterpart in its type, so simply negating it would overflow.
    const Fixed fixed[] {
        { 0, 1, true, "0.0" },   { 15, 1, true, "+1.5" },  { -30, 1, true, "-3.0" }, { -5, 1, false, "-0.5" },
        { 7, 3, false, "0.007" }, { 1234, 2, false, "12.34" }, { 42, 0, true, "+42" }, { -1, 0, true, "-1" },
        { 0, 0, true, "0" },
        { std::numeric_limits<juce::int64>::min(), 0, false, "-9223372036854775808" },
    };

    for (const auto& c : fixed)
        EXPECT_EQ (kalvex::formatFixed (c.n, c.decimals, c.plus), c.text) << c.n;

    // A unit is set off by a space, and the empty unit below leaves no space behind.
    EXPECT_EQ (kalvex::formatSigned ("dB", 1.5f), "+1.5 dB");
    EXPECT_EQ (kalvex::formatSigned ("dB", -3.0f), "-3.0 dB");
    EXPECT_EQ (kalvex::formatSigned ("dB", 0.04f), "0.0 dB");
    EXPECT_EQ (kalvex::formatSigned ({}, 2.25f), "+2.2");  // a tie rounds to even
    EXPECT_EQ (kalvex::formatSigned ({}, -2.25f), "-2.2");
    EXPECT_EQ (kalvex::formatSigned ({}, -0.05f), "0.0"); // zero is never signed
}

TEST (ParameterFormatting, BandLabels)
{
    // The same labels that the layout test expects inside the parameter names.
    const char* labels[] { "50", "130", "320", "800", "2k", "5k", "12.5k" };

    for (int band = 0; band < 7; ++band)
        EXPECT_EQ (kalvex::bandLabel (band), labels[band]);
}

TEST_F (ParameterLayoutTest, EveryParameterRefusesAValueThatIsNoNumber)
{
    // NaN compares false with both ends of a range, so ordinary limiting lets it through. The
    // infinities could be limited to an end, but here they must be refused as well.
    const float requests[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

    for (auto* p : processor.getParameters())
    {
        auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (p);
        SCOPED_TRACE (ranged.paramID);
        // A start in the middle, so that a jump to either end would show. The value is read back
        // rather than taken as 0.5, because a parameter with steps may settle elsewhere.
        ranged.setValueNotifyingHost (0.5f);
        const auto before = ranged.getValue();

        for (const auto request : requests)
        {
            // Both ways in are tried: setValue, which a host calls, and setValueNotifyingHost,
            // which the plug-in uses for its own changes.
            ranged.setValue (request);
            EXPECT_EQ (ranged.getValue(), before);
            ranged.setValueNotifyingHost (request);
            EXPECT_EQ (ranged.getValue(), before);
            // The tree keeps its own copy in plain units, and code that reads this copy must not
            // see the refused value either.
            EXPECT_EQ (*processor.getParameterTree().getRawParameterValue (ranged.paramID),
                       ranged.convertFrom0to1 (before));
        }
    }

    // Plain values by assignment take the same road.
    auto& drive = *dynamic_cast<juce::AudioParameterFloat*> (processor.getParameterTree().getParameter ("drive"));
    drive = 3.5f;
    drive = std::numeric_limits<float>::quiet_NaN();
    // Compared exactly: 3.5 must survive the way to the normalised value and back, and the NaN
    // must leave it untouched.
    EXPECT_EQ (drive.get(), 3.5f);
}
